/*
 * Checks how file text becomes UTF-8 at three levels: whole files from the test data folder, the
 * check for well-formed UTF-8, and single CP932 characters. The file tests compare what
 * FileTextToUtf8 returns with a UTF-8 copy of the same table or with the input itself. The two
 * table-driven suites run one body over a list of case structs, whose names become the test names.
 * The tests share no state, so they can run in any order.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace orvanta::platform {
namespace {

std::string ReadBytes(const std::string& name)
{
    // Binary mode keeps \r\n as two bytes on Windows; text mode would shorten it to \n, and the
    // check for a header ending in \r\n would fail.
    std::ifstream in(std::string(ORVANTA_TEST_DATA) + "/" + name, std::ios::binary);
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string. A file that does not open is reported by name and reads as empty text.
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The same table saved by a Japanese spreadsheet in CP932 and in UTF-8 with a BOM: a header
// whose 表 has a trail byte of 0x5C, ￥, △ and 円 (whose trail byte is 0x7E) in the amounts.
TEST(FileTextTest, Cp932FileReadsAsTheSameTextAsItsUtf8Copy)
{
    const std::string utf8 = ReadBytes("cashflow-plant-utf8.csv");
    // Stops the test here, since without a BOM the substr below would cut three bytes of real
    // text.
    ASSERT_TRUE(utf8.starts_with(kBom));
    const std::optional<std::string> decoded =
        FileTextToUtf8(ReadBytes("cashflow-plant-cp932.csv"));
    ASSERT_TRUE(decoded.has_value());
    // The CP932 file has no BOM and its decoded text must not gain one, so the three bytes are
    // dropped from the expected side.
    EXPECT_EQ(*decoded, utf8.substr(kBom.size()));
    // Two files alone could agree on a wrong table; the literal header ties the result to known
    // text.
    EXPECT_TRUE(decoded->starts_with("金額（予定表）,回数\r\n"));
}

TEST(FileTextTest, Utf8FileStaysAsItIsWithItsBom)
{
    const std::string utf8 = ReadBytes("cashflow-plant-utf8.csv");
    // An optional without a value is unequal to any string, so a refused file fails here too.
    EXPECT_EQ(FileTextToUtf8(utf8), utf8);
    // An empty file is valid text and gives an empty string, not an absent value.
    EXPECT_EQ(FileTextToUtf8(""), "");
}

// A literal assigned to bytes ends at its first NUL, so a case holding a zero byte would need a
// string built with an explicit length.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct; otherwise
// a failure would dump the struct's raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class IsUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8Test, TellsWellFormedFromNot)
{
    EXPECT_EQ(IsUtf8(GetParam().bytes), GetParam().valid);
}

// Several cases sit on both sides of a limit: F4 8F BF BF is U+10FFFF, the last code point, and F4
// 90 80 80 would be U+110000; ED 9F BF is U+D7FF and ED A0 80 the first surrogate, U+D800. The
// overlong ones spell a small value in too many bytes, as E0 80 AF does for U+002F. The names may
// hold only letters, digits and underscores and must be unique in the suite.
INSTANTIATE_TEST_SUITE_P(Sequences, IsUtf8Test,
                         testing::Values(Utf8Case{"Ascii", "-5000,1\r\n", true},
                                         Utf8Case{"TwoBytes", "\xC2\xA5", true},        // ¥
                                         Utf8Case{"ThreeBytes", "\xE9\x87\x91", true},  // 金
                                         Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", true},
                                         Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
                                         Utf8Case{"LastBeforeSurrogates", "\xED\x9F\xBF", true},
                                         Utf8Case{"OverlongTwo", "\xC0\x80", false},
                                         Utf8Case{"OverlongThree", "\xE0\x80\xAF", false},
                                         Utf8Case{"OverlongFour", "\xF0\x8F\xBF\xBF", false},
                                         Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"PastLastCodePoint", "\xF4\x90\x80\x80", false},
                                         Utf8Case{"LeadF5", "\xF5\x80\x80\x80", false},
                                         Utf8Case{"LoneContinuation", "a\x80", false},
                                         Utf8Case{"CutAtEnd", "\xE9\x87", false},
                                         Utf8Case{"CutBeforeAscii", "\xE9\x87,1", false},
                                         // 金額 in CP932: a text a UTF-8 reader must not take.
                                         Utf8Case{"Cp932Text", "\x8B\xE0\x8A\x7A", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An absent utf8 means the whole text is refused: "1,2" followed by a lone lead byte must give
// nothing, not the "1,2" before it.
struct Cp932Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> utf8;
};

void PrintTo(const Cp932Case& c, std::ostream* out) { *out << c.name; }

class Cp932Test : public testing::TestWithParam<Cp932Case> {};

TEST_P(Cp932Test, DecodesAsWindowsDoes)
{
    // Compares two optionals, which are equal when both are empty or both hold the same text, so
    // one line covers good and bad input.
    EXPECT_EQ(Cp932ToUtf8(GetParam().bytes), GetParam().utf8);
}

// Where CP932 differs from plain Shift_JIS (the wave dash, the minus, the backslash sign and
// the NEC and IBM extensions), the Windows code page's characters are the right ones.
INSTANTIATE_TEST_SUITE_P(Characters, Cp932Test,
                         testing::Values(Cp932Case{"Hiragana", "\x82\xA0", "あ"},
                                         Cp932Case{"HalfWidthKatakana", "\xB1", "ｱ"},
                                         Cp932Case{"AsciiBackslash", "\\", "\\"},
                                         Cp932Case{"AsciiTilde", "~", "~"},
                                         Cp932Case{"FullWidthYen", "\x81\x8F", "￥"},
                                         Cp932Case{"Triangle", "\x81\xA2", "△"},
                                         Cp932Case{"WaveDash", "\x81\x60", "～"},
                                         Cp932Case{"FullWidthMinus", "\x81\x7C", "－"},
                                         Cp932Case{"FullWidthBackslash", "\x81\x5F", "＼"},
                                         Cp932Case{"NecCircledOne", "\x87\x40", "①"},
                                         Cp932Case{"IbmSmallRomanOne", "\xFA\x40", "ⅰ"},
                                         Cp932Case{"CutLeadByte", "1,2\x82", std::nullopt},
                                         Cp932Case{"BadTrailByte", "\x82\x20", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::platform
