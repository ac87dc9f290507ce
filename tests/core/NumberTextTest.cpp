/*
 * Checks the conversion between text and single-precision floats in both directions: which texts
 * count as numbers, which float a text reads as, and how a float is written. Tables of cases feed
 * parameterized tests; the accepted, refused and display rows also name the decimal separator to
 * use. An accepted row must satisfy both IsNumericText and the exact bits from TextToSingle, while
 * a refused row must give false and positive zero. SingleToText is tied to the two readers by
 * writing, reading and writing again. Two larger tests push generated values through the same
 * functions and hold them against ReadWithReference and CheckDisplayRoundTrip.
 */
#include "core/NumberText.h"
#include "tests/reference/NumberTextCheck.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvanta::core {
namespace {

// Comparing bit patterns is stricter than comparing floats: 0.0f == -0.0f is true, but their bits
// differ in the sign, so a lost or stray minus on zero shows up.
constexpr std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// Exact decimal values of single-precision boundaries.
// Halfway between 1 and the next float up, 1 + 2^-24.
const std::string kMidpointAboveOne = "1.000000059604644775390625";
// Halfway between 0 and the smallest denormal, 2^-150.
const std::string kHalfDenormalDigits =
    "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094"
    "181060791015625";
// The digits are also kept without their exponent, because the long texts insert thousands of
// zeros between the digits and the E-46. The digits must stay defined above this line, since
// strings at namespace scope are initialized in order of definition.
const std::string kHalfDenormal = kHalfDenormalDigits + "E-46";
// Halfway between the smallest denormal and the next one, 3 * 2^-150.
const std::string kThreeHalfDenormals =
    "2.10194769648722560638559437493487419692039291281477365763560242583468662402879090222995728"
    "2543182373046875E-45";
// Halfway between FLT_MAX and 2^128: a tie that rounds to infinity.
const std::string kOverflowMidpoint = "340282356779733661637539395458142568448";

constexpr float kMax = std::numeric_limits<float>::max();
// This is 2^-149, whose bit pattern is 1; the next denormal has pattern 2, which is how the
// three-halves tie states its result.
constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();

// The expected result is held as bits so that a row can tell -0 from 0 and name one exact float,
// such as 0x3CF5C28F for the float nearest 0.03.
struct AcceptedCase {
    std::string text;
    std::string separator;
    std::uint32_t bits;
};

std::ostream& operator<<(std::ostream& os, const AcceptedCase& c)
{
    // GoogleTest prints a parameter through this operator. Some texts run to thousands of
    // characters, so only the first 60 bytes are shown, followed by dots when something was cut.
    return os << '"' << c.text.substr(0, 60) << (c.text.size() > 60 ? "..." : "") << "\" sep \""
              << c.separator << '"';
}

class AcceptedText : public testing::TestWithParam<AcceptedCase> {};

// Both checks are needed for rows that read as zero: refused text reads as zero too, so the bits
// alone could not show that "0e99999" was accepted. The first check does not stop the test, so a
// wrongly refused text still reports the value it produced.
TEST_P(AcceptedText, IsNumberAndReadsAsNearestFloat)
{
    const AcceptedCase& c = GetParam();
    EXPECT_TRUE(IsNumericText(c.text, c.separator));
    const float value = TextToSingle(c.text, c.separator);
    EXPECT_EQ(Bits(value), c.bits) << "got " << value;
}

// The two large integers are ties that go to the even significand. Floats from 2^24 = 16777216
// upwards are 2 apart, so 16777217 lies midway between 16777216 and 16777218 and goes down, while
// 16777219 lies midway between 16777218 and 16777220 and goes up. A zero stays zero whatever its
// exponent, and "-0" keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    PlainForms, AcceptedText,
    testing::Values(AcceptedCase{"0", ".", Bits(0.0f)}, AcceptedCase{"10", ".", Bits(10.0f)},
                    AcceptedCase{"-5", ".", Bits(-5.0f)}, AcceptedCase{"-1", ".", Bits(-1.0f)},
                    AcceptedCase{"0.03", ".", 0x3CF5C28Fu},
                    AcceptedCase{"1.234568E+07", ".", Bits(12345680.0f)},
                    AcceptedCase{"1E-05", ".", Bits(0.00001f)},
                    AcceptedCase{"+2.5", ".", Bits(2.5f)}, AcceptedCase{".5", ".", Bits(0.5f)},
                    AcceptedCase{"5.", ".", Bits(5.0f)}, AcceptedCase{"-.25", ".", Bits(-0.25f)},
                    AcceptedCase{"007.50", ".", Bits(7.5f)},
                    AcceptedCase{"1e3", ".", Bits(1000.0f)},
                    AcceptedCase{"2.5e-1", ".", Bits(0.25f)}, AcceptedCase{"-0", ".", Bits(-0.0f)},
                    AcceptedCase{"0e99999", ".", Bits(0.0f)},
                    AcceptedCase{"16777217", ".", Bits(16777216.0f)},
                    AcceptedCase{"16777219", ".", Bits(16777220.0f)}));

// Full-width and ASCII characters may be mixed within one number, as in the row with a full-width
// 1 and an ASCII point, and the minus sign U+2212 counts as a minus too. The two ten-digit rows
// each hold all ten full-width digits, so a gap in the digit mapping cannot go unnoticed.
INSTANTIATE_TEST_SUITE_P(BlanksAndFullWidth, AcceptedText,
                         testing::Values(AcceptedCase{" 7 ", ".", Bits(7.0f)},
                                         AcceptedCase{"\t-7\t", ".", Bits(-7.0f)},
                                         AcceptedCase{"\u3000 7\u3000", ".", Bits(7.0f)},
                                         AcceptedCase{"０．０３", ".", 0x3CF5C28Fu},
                                         AcceptedCase{"－５", ".", Bits(-5.0f)},
                                         AcceptedCase{"\u22125", ".", Bits(-5.0f)},
                                         AcceptedCase{"＋１２．５", ".", Bits(12.5f)},
                                         AcceptedCase{"１Ｅ＋０７", ".", Bits(1e7f)},
                                         AcceptedCase{"２ｅ－２", ".", Bits(0.02f)},
                                         AcceptedCase{"１.5", ".", Bits(1.5f)},
                                         AcceptedCase{"\u3000１０\u3000", ".", Bits(10.0f)},
                                         AcceptedCase{"１０２３４５６７８９", ".", Bits(1023456789.0f)},
                                         AcceptedCase{"９８７６５．４３２１０", ".", Bits(98765.4321f)}));

// As a spreadsheet cell, a terminal or a web page hands a number over.
INSTANTIATE_TEST_SUITE_P(PastedBlanks, AcceptedText,
                         testing::Values(AcceptedCase{"7\r\n", ".", Bits(7.0f)},
                                         AcceptedCase{"\n0.03\n", ".", 0x3CF5C28Fu},
                                         AcceptedCase{"-5\r", ".", Bits(-5.0f)},
                                         AcceptedCase{"\v2.5\f", ".", Bits(2.5f)},
                                         AcceptedCase{"\u00A07\u00A0", ".", Bits(7.0f)},
                                         AcceptedCase{"\u20031E+07\u2009", ".", Bits(1e7f)},
                                         AcceptedCase{"\u202F０，５\u205F", ",", Bits(0.5f)},
                                         AcceptedCase{"8\u2028", ".", Bits(8.0f)},
                                         // The ends of the ranges of Unicode spaces.
                                         AcceptedCase{"\u2000\u16809\u200A\u2029", ".",
                                                      Bits(9.0f)},
                                         AcceptedCase{"\u00856\u0085", ".", Bits(6.0f)}));

// The separator is passed as an ASCII comma, yet a full-width comma in the text must match it as
// well. A text with no fraction, such as "10", reads the same under either separator.
INSTANTIATE_TEST_SUITE_P(CommaSeparator, AcceptedText,
                         testing::Values(AcceptedCase{"0,03", ",", 0x3CF5C28Fu},
                                         AcceptedCase{"-2,5", ",", Bits(-2.5f)},
                                         AcceptedCase{",5", ",", Bits(0.5f)},
                                         AcceptedCase{"1,234568E+07", ",", Bits(12345680.0f)},
                                         AcceptedCase{"０，５", ",", Bits(0.5f)},
                                         AcceptedCase{"10", ",", Bits(10.0f)}));

// Commas that group the integer part in threes, beside a decimal point, as a
// formatted spreadsheet cell brings them; with a decimal comma the comma is the
// separator still.
INSTANTIATE_TEST_SUITE_P(
    DigitGrouping, AcceptedText,
    testing::Values(
        AcceptedCase{"1,000", ".", Bits(1000.0f)}, AcceptedCase{"１，０００", ".", Bits(1000.0f)},
        AcceptedCase{"-12,345.5", ".", Bits(-12345.5f)},
        AcceptedCase{"+1,234,567", ".", Bits(1234567.0f)},
        AcceptedCase{"999,999.25", ".", Bits(999999.25f)},
        AcceptedCase{"1,000.", ".", Bits(1000.0f)}, AcceptedCase{"0,001", ".", Bits(1.0f)},
        AcceptedCase{"\u3000－１２，３４５．５\u3000", ".", Bits(-12345.5f)},
        AcceptedCase{" 1,000\r\n", ".", Bits(1000.0f)}, AcceptedCase{"1,000E+03", ".", Bits(1e6f)},
        // The tie of 2^24 + 1 still goes to the even neighbour.
        AcceptedCase{"16,777,217", ".", Bits(16777216.0f)},
        AcceptedCase{"340,282,346,638,528,859,811,704,183,484,516,925,440", ".", Bits(kMax)},
        AcceptedCase{"1,000", ",", Bits(1.0f)}, AcceptedCase{"１，５", ",", Bits(1.5f)}));

// Near the ends of the range, and ties that must go to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    RangeEdges, AcceptedText,
    testing::Values(AcceptedCase{"3.4028234e38", ".", Bits(kMax)},
                    AcceptedCase{"-3.4028235e38", ".", Bits(-kMax)},
                    AcceptedCase{"340282356779733661637539395458142568447.999", ".", Bits(kMax)},
                    AcceptedCase{"1e-45", ".", Bits(kDenormMin)},
                    AcceptedCase{"1.17549435e-38", ".", 0x00800000u},
                    AcceptedCase{kHalfDenormal, ".", Bits(0.0f)},
                    AcceptedCase{"-" + kHalfDenormal, ".", Bits(-0.0f)},
                    AcceptedCase{"7.006492321624085e-46", ".", Bits(0.0f)},
                    AcceptedCase{kThreeHalfDenormals, ".", 2u},
                    AcceptedCase{"1e-50", ".", Bits(0.0f)}, AcceptedCase{"1E-50", ".", Bits(0.0f)},
                    AcceptedCase{"-1e-50", ".", Bits(-0.0f)},
                    AcceptedCase{"1e-99999", ".", Bits(0.0f)},
                    AcceptedCase{"-1e-99999999999999999999999", ".", Bits(-0.0f)}));

// A digit far down the text still decides a tie; leading and trailing zeros cost nothing.
INSTANTIATE_TEST_SUITE_P(
    LongTexts, AcceptedText,
    testing::Values(
        AcceptedCase{Repeat('0', 400) + "1", ".", Bits(1.0f)},
        AcceptedCase{"1" + Repeat('0', 400) + "e-400", ".", Bits(1.0f)},
        AcceptedCase{"0." + Repeat('0', 399) + "1e400", ".", Bits(1.0f)},
        AcceptedCase{"0." + Repeat('3', 400), ".", Bits(1.0f / 3.0f)},
        AcceptedCase{Repeat('9', 38), ".", Bits(1e38f)},
        AcceptedCase{"0." + Repeat('0', 4000) + "5e4001", ".", Bits(5.0f)},
        AcceptedCase{kMidpointAboveOne + Repeat('0', 400), ".", Bits(1.0f)},
        AcceptedCase{kMidpointAboveOne + Repeat('0', 400) + "1", ".", 0x3F800001u},
        AcceptedCase{kMidpointAboveOne + Repeat('0', 5000) + "1", ".", 0x3F800001u},
        AcceptedCase{"-" + kMidpointAboveOne + Repeat('0', 5000) + "1", ".", 0xBF800001u},
        AcceptedCase{kHalfDenormalDigits + Repeat('0', 3000) + "E-46", ".", Bits(0.0f)},
        AcceptedCase{kHalfDenormalDigits + Repeat('0', 3000) + "1E-46", ".", Bits(kDenormMin)}));

// No expected value is stored, because refused text must read as positive zero in each row.
struct RefusedCase {
    std::string text;
    std::string separator;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c)
{
    return os << '"' << c.text.substr(0, 60) << (c.text.size() > 60 ? "..." : "") << "\" sep \""
              << c.separator << '"';
}

class RefusedText : public testing::TestWithParam<RefusedCase> {};

// The value is compared by bits, so a refused "-INF" or "-1e39" must give +0 and not -0. That
// differs from accepted text too small for a float: "-1e-50" is a number and keeps its sign as -0.
TEST_P(RefusedText, IsNotANumberAndReadsAsZero)
{
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(IsNumericText(c.text, c.separator));
    EXPECT_EQ(Bits(TextToSingle(c.text, c.separator)), Bits(0.0f));
}

// The row with the embedded zero byte needs the explicit length 2: built from the literal alone,
// the string would end at the zero and become "1", which is a valid number. The row U+0663, a
// decimal digit of another script, shows that being a digit in Unicode is not enough to be read as
// one.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedText,
    testing::Values(RefusedCase{"", "."}, RefusedCase{" ", "."}, RefusedCase{"\u3000", "."},
                    RefusedCase{"-", "."}, RefusedCase{"+", "."}, RefusedCase{".", "."},
                    RefusedCase{"-.", "."}, RefusedCase{"abc", "."}, RefusedCase{"12a", "."},
                    RefusedCase{"1.2.3", "."}, RefusedCase{"0x10", "."}, RefusedCase{"0X1A", "."},
                    RefusedCase{"inf", "."}, RefusedCase{"-INF", "."}, RefusedCase{"Infinity", "."},
                    RefusedCase{"nan", "."}, RefusedCase{"NaN", "."}, RefusedCase{"1e", "."},
                    RefusedCase{"1e+", "."}, RefusedCase{"1E-", "."}, RefusedCase{"e5", "."},
                    RefusedCase{".e5", "."}, RefusedCase{"1e5e5", "."}, RefusedCase{"1e2.5", "."},
                    RefusedCase{"1 2", "."}, RefusedCase{"1\u30002", "."}, RefusedCase{"- 5", "."},
                    RefusedCase{"1 e5", "."}, RefusedCase{"--1", "."}, RefusedCase{"+-1", "."},
                    RefusedCase{"1-", "."}, RefusedCase{std::string("1\0", 2), "."},
                    RefusedCase{"1_000", "."}, RefusedCase{"1'000", "."},
                    RefusedCase{"\u0663", "."}, RefusedCase{"1/2", "."}));

// Blanks only around the number: inside it they still split it.
INSTANTIATE_TEST_SUITE_P(BlanksInside, RefusedText,
                         testing::Values(RefusedCase{"1\n2", "."}, RefusedCase{"\r\n", "."},
                                         RefusedCase{"1\u00A0000", "."},
                                         RefusedCase{"-\u20035", "."},
                                         RefusedCase{"\u200B5", "."}));

// A full-width point follows the same rule as an ASCII one: with a decimal comma it is refused.
// The ideographic space, accepted around a number, still splits it when it stands between two
// digits.
INSTANTIATE_TEST_SUITE_P(FullWidthMixes, RefusedText,
                         testing::Values(RefusedCase{"０．５", ","}, RefusedCase{"０ｘ１０", "."},
                                         RefusedCase{"ｉｎｆ", "."}, RefusedCase{"１　２", "."},
                                         RefusedCase{"－－１", "."}, RefusedCase{"１Ｅ", "."},
                                         RefusedCase{"１Ｅ＋", "."}, RefusedCase{"．", "."},
                                         RefusedCase{"１．２．３", "."}));

// Any comma but one that groups the integer part in threes beside a point.
INSTANTIATE_TEST_SUITE_P(
    BadGrouping, RefusedText,
    testing::Values(RefusedCase{",100", "."}, RefusedCase{"1,00", "."}, RefusedCase{"1,0000", "."},
                    RefusedCase{"1,000,00", "."}, RefusedCase{"1.000,5", "."},
                    RefusedCase{"1,000.000,5", "."}, RefusedCase{"1,,000", "."},
                    RefusedCase{"1,000,", "."}, RefusedCase{"1,", "."}, RefusedCase{",", "."},
                    RefusedCase{"-,100", "."}, RefusedCase{"1234,567", "."},
                    RefusedCase{"12,34,567", "."}, RefusedCase{"1,5", "."},
                    RefusedCase{"１，００", "."}, RefusedCase{"1e1,000", "."},
                    RefusedCase{"1,000 000", "."}, RefusedCase{"1,000.5", ","},
                    RefusedCase{"1,000,5", ","}, RefusedCase{"1,000", "\xD9\xAB"},
                    RefusedCase{"1,000\xD9\xAB"
                                "5",
                                "\xD9\xAB"}));

// The reference reads the groupings its own way, from the units leftwards; it
// agrees with every row above on what is refused.
TEST(DigitGrouping, TheReferenceRefusesTheBadGroupings)
{
    for (const char* text : {",100", "1,00", "1,0000", "1,000,00", "1.000,5", "1,,000", "1,000,",
                             "-,100", "1234,567", "12,34,567", "1e1,000", "１，００"}) {
        EXPECT_EQ(ReadWithReference(text, ".").kind, ReferenceReading::Kind::Refused) << text;
    }
    // Grouping commas go with a decimal point only. "1,000" reads as 1000 with a point and as 1
    // with a decimal comma, but with this third separator the comma has no meaning and the text is
    // refused.
    EXPECT_EQ(ReadWithReference("1,000", "\xD9\xAB").kind, ReferenceReading::Kind::Refused);
}

// A grouped text reads as the same text without its commas, and as the
// reference reads it: for integers of every length and with fractions.
TEST(DigitGrouping, ReadsAsTheTextWithoutItsCommas)
{
    // The seed is fixed and values are drawn with % instead of a standard distribution, whose
    // results may differ between libraries, so each run builds the same texts. Adding, removing or
    // moving a draw changes the texts that follow it.
    std::mt19937_64 random(20261231u);
    int checked = 0;
    for (int k = 0; k < 20000; ++k) {
        // Lengths run from 1 to 40. Up to 38 digits stay below 10^38 and always fit, whereas 39 or
        // 40 digits can pass the largest float, about 3.4028235e38, so the range check is
        // exercised with grouping as well. Leading zeros are possible and are kept in both texts.
        const int length = 1 + static_cast<int>(random() % 40);
        std::string digits;
        for (int d = 0; d < length; ++d) digits.push_back(static_cast<char>('0' + random() % 10));
        // Appended, not joined with +, which trips a false -Wrestrict of GCC 12 at -O3.
        std::string fraction;
        if (random() % 2) fraction.append(".").append(std::to_string(random() % 100000));
        const std::string sign = (random() % 3 == 0) ? "-" : "";
        std::string grouped;
        for (int d = 0; d < length; ++d) {
            // A comma goes in where the number of digits still to come is a multiple of three.
            // With 7 digits that is at d = 1 (6 left) and d = 4 (3 left), giving 1,234,567. The d
            // > 0 test matters when the length itself is a multiple of three: without it, 6 digits
            // would start with a comma and be refused.
            if (d > 0 && (length - d) % 3 == 0) grouped.push_back(',');
            grouped.push_back(digits[static_cast<std::size_t>(d)]);
        }
        std::string plain = sign;
        plain.append(digits).append(fraction);
        std::string text = sign;
        text.append(grouped).append(fraction);
        // Acceptance is compared before the skip below, so a number beyond the range must be
        // refused in its grouped form too and is not just passed over. Being an ASSERT, it ends
        // the test at the first mismatch. No separator is passed in these calls, so the default
        // has to read the point in the fraction.
        ASSERT_EQ(IsNumericText(text), IsNumericText(plain)) << text;
        if (!IsNumericText(plain)) continue;  // beyond the range, refused both ways
        ++checked;
        EXPECT_EQ(Bits(TextToSingle(text)), Bits(TextToSingle(plain))) << text;
        // Agreement between the grouped and the plain text would not reveal an error common to
        // both, as the same function reads them. The reference gives a second reading of the
        // grouped text.
        const ReferenceReading reference = ReadWithReference(text, ".");
        ASSERT_EQ(reference.kind, ReferenceReading::Kind::Value) << text;
        EXPECT_EQ(Bits(reference.value), Bits(TextToSingle(text))) << text;
    }
    // Keeps the test from passing on next to nothing. Lengths 1 to 38 make up 95% of the draws and
    // always fit, so about 19000 of the 20000 texts should get this far; a reader that refused too
    // much would fall below the limit.
    EXPECT_GT(checked, 15000);
}

// With a decimal comma a point has no role at all, not even to group digits: "1.000,5" is refused,
// although "1,000.5" is accepted with a decimal point. The suite name may repeat the earlier one
// because it belongs to another fixture.
INSTANTIATE_TEST_SUITE_P(CommaSeparator, RefusedText,
                         testing::Values(RefusedCase{"0.5", ","}, RefusedCase{"1.000,5", ","},
                                         RefusedCase{"1,2,3", ","}, RefusedCase{",", ","},
                                         RefusedCase{"1.234568E+07", ","}));

// The limit is where rounding reaches infinity, not the largest float itself. 3.4028235e38 lies
// slightly above the largest float but below the midpoint 3.40282356...e38, so it is accepted and
// rounds down; 3.4028236e38 and the midpoint itself are refused. Size is judged by the whole
// value, not by the exponent alone: 1000 zeros after the point, then 1e1040, make 1e39, which is
// too large.
INSTANTIATE_TEST_SUITE_P(BeyondRange, RefusedText,
                         testing::Values(RefusedCase{"1E+39", "."}, RefusedCase{"1e99999", "."},
                                         RefusedCase{"-1e39", "."}, RefusedCase{"3.5e38", "."},
                                         RefusedCase{"3.4028236e38", "."},
                                         RefusedCase{kOverflowMidpoint, "."},
                                         RefusedCase{"-" + kOverflowMidpoint, "."},
                                         RefusedCase{Repeat('9', 400), "."},
                                         RefusedCase{"0." + Repeat('0', 1000) + "1e1040", "."},
                                         RefusedCase{"1e99999999999999999999999", "."}));

// The surrogate row splits its literal before the 1 because a hex escape takes in as many hex
// digits as follow; unsplit, the 1 would become part of \x80. The truncated row starts with a
// complete full-width 1, so a valid beginning must not rescue the text.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, RefusedText,
                         testing::Values(RefusedCase{"\xff", "."}, RefusedCase{"1\x80", "."},
                                         RefusedCase{"\xc0\xb1", "."},  // overlong '1'
                                         RefusedCase{"\xef\xbc\x91\xef\xbc",
                                                     "."},  // truncated full-width digit
                                         RefusedCase{"\xed\xa0\x80"
                                                     "1",
                                                     "."},                        // surrogate
                                         RefusedCase{"\xe0\x80\xb1", "."},        // overlong '1'
                                         RefusedCase{"\xf4\x90\x80\x80", "."}));  // past U+10FFFF

TEST(TextToSingle, RoundsOnceWhereRoundingThroughDoubleGoesWrong)
{
    // Just above the midpoint between 1 and the next float: correct rounding goes up, while
    // double already lands on the midpoint and then ties to the even 1.
    const std::string text = kMidpointAboveOne + "000000000000001";
    double viaDouble = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), viaDouble);
    // Confirms the premise before the real checks. The appended digits add 1e-39, far below the
    // spacing of doubles near 1 (about 2.2e-16), so the double equals the midpoint and the cast
    // falls back to 1. If this did not hold, the checks below would no longer tell single rounding
    // from double rounding.
    ASSERT_EQ(Bits(static_cast<float>(viaDouble)), Bits(1.0f));

    EXPECT_EQ(Bits(TextToSingle(text)), 0x3F800001u);
    EXPECT_EQ(Bits(TextToSingle("-" + text)), 0xBF800001u);
    std::string comma = text;
    // Index 1 is the point because the text starts with the single digit 1 and has no sign.
    comma[1] = ',';
    EXPECT_EQ(Bits(TextToSingle(comma, ",")), 0x3F800001u);
}

struct DisplayCase {
    float value;
    std::string separator;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const DisplayCase& c)
{
    return os << c.value << " sep \"" << c.separator << '"';
}

class DisplayText : public testing::TestWithParam<DisplayCase> {};

// What must survive the round trip is the text, not the float, since seven digits cannot identify
// every float. For example 12345678 writes as 1.234568E+07, which reads as 12345680, and that
// writes as 1.234568E+07 again. Likewise -0 writes as "0" and comes back as +0.
TEST_P(DisplayText, WritesSevenDigitsAndReadsBack)
{
    const DisplayCase& c = GetParam();
    const std::string text = SingleToText(c.value, c.separator);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(IsNumericText(text, c.separator));
    EXPECT_EQ(SingleToText(TextToSingle(text, c.separator), c.separator), text);
}

// Floats such as 0.1f are not exactly the short decimal; 0.1f is about 0.1000000015. Rounding to
// seven significant digits and dropping trailing zeros brings the short form back.
INSTANTIATE_TEST_SUITE_P(
    Defaults, DisplayText,
    testing::Values(DisplayCase{1.0f, ".", "1"}, DisplayCase{2.0f, ".", "2"},
                    DisplayCase{0.1f, ".", "0.1"}, DisplayCase{0.05f, ".", "0.05"},
                    DisplayCase{0.08f, ".", "0.08"}, DisplayCase{0.03f, ".", "0.03"},
                    DisplayCase{0.02f, ".", "0.02"}, DisplayCase{10.0f, ".", "10"},
                    DisplayCase{3.0f, ".", "3"}, DisplayCase{0.3f, ".", "0.3"}));

// These rows fix where the form changes: 9999999 is written out but 10000000 becomes 1E+07, and
// 0.0001 is written out but 0.00001 becomes 1E-05. The seven digits are significant ones, not
// decimals, so 0.00012345678 keeps ten places as 0.0001234568. Exponents carry a sign and two
// digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, DisplayText,
    testing::Values(DisplayCase{12345678.0f, ".", "1.234568E+07"},
                    DisplayCase{10000000.0f, ".", "1E+07"}, DisplayCase{9999999.0f, ".", "9999999"},
                    DisplayCase{1234567.0f, ".", "1234567"}, DisplayCase{-2.5f, ".", "-2.5"},
                    DisplayCase{123.456f, ".", "123.456"}, DisplayCase{0.0001f, ".", "0.0001"},
                    DisplayCase{0.00012345678f, ".", "0.0001234568"},
                    DisplayCase{0.00001f, ".", "1E-05"}, DisplayCase{1.5e-7f, ".", "1.5E-07"},
                    DisplayCase{1e20f, ".", "1E+20"}, DisplayCase{-1e-20f, ".", "-1E-20"},
                    DisplayCase{0.0f, ".", "0"}, DisplayCase{-0.0f, ".", "0"},
                    DisplayCase{kMax, ".", "3.402823E+38"},
                    DisplayCase{-kMax, ".", "-3.402823E+38"},
                    DisplayCase{kDenormMin, ".", "1.401298E-45"},
                    DisplayCase{std::numeric_limits<float>::min(), ".", "1.175494E-38"}));

// The separator also stands inside the exponent form, while a text without a fraction, such as
// "10" or "1E-05", contains none.
INSTANTIATE_TEST_SUITE_P(CommaSeparator, DisplayText,
                         testing::Values(DisplayCase{0.03f, ",", "0,03"},
                                         DisplayCase{-2.5f, ",", "-2,5"},
                                         DisplayCase{10.0f, ",", "10"},
                                         DisplayCase{12345678.0f, ",", "1,234568E+07"},
                                         DisplayCase{0.00001f, ",", "1E-05"},
                                         // No separator given: the point.
                                         DisplayCase{0.5f, "", "0.5"}));

TEST(SingleToText, WorkedExampleReadsBackAsRoundedValue)
{
    // Neither call names a separator, so the defaults of the writer and the reader have to agree
    // for this to hold.
    EXPECT_EQ(TextToSingle(SingleToText(12345678.0f)), 12345680.0f);
}

// "0" is text the reader accepts, whereas "inf" and "nan" are refused, so even these values give
// text that can be read back.
TEST(SingleToText, NonFiniteShowsZero)
{
    EXPECT_EQ(SingleToText(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(SingleToText(-std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(SingleToText(std::numeric_limits<float>::quiet_NaN()), "0");
}

// 1E+28 and 1E-38 are the only written texts whose nearest float lies below the power of ten by
// more than half a seventh digit, so that float writes as the 7-digit text just below.
struct BoundaryCase {
    std::string text;
    std::string below;
};

class PowerOfTenBoundary : public testing::TestWithParam<BoundaryCase> {};

// Near 1E+28 floats are 2^70, about 1.18e21, apart, and the nearest one is about 9.99999944e27. At
// seven digits that writes as 9.999999E+27, which reads as the same float, so the text settles
// after one change. The next float away from zero is about 1.00000006e28 and writes as 1E+28;
// stepping towards 2 * read finds it for negative rows as well.
TEST_P(PowerOfTenBoundary, ReadsBackAsTheTextBelowWhichIsStable)
{
    const BoundaryCase& c = GetParam();
    const float read = TextToSingle(c.text);
    // The double stands in for the power of ten: its rounding error is tiny beside the gap to the
    // nearest float, so the comparison below shows on which side that float lies.
    double power = 0.0;
    std::from_chars(c.text.data(), c.text.data() + c.text.size(), power);
    EXPECT_LT(std::fabs(read), std::fabs(power));
    EXPECT_EQ(SingleToText(read), c.below);
    EXPECT_EQ(Bits(TextToSingle(c.below)), Bits(read));
    // Some float does write the power of ten itself.
    EXPECT_EQ(SingleToText(std::nextafter(read, 2 * read)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, PowerOfTenBoundary,
                         testing::Values(BoundaryCase{"1E+28", "9.999999E+27"},
                                         BoundaryCase{"-1E+28", "-9.999999E+27"},
                                         BoundaryCase{"1E-38", "9.999999E-39"},
                                         BoundaryCase{"-1E-38", "-9.999999E-39"}));

// Expects text from SingleToText with either separator: both boundary texts have no fraction, so
// neither contains a separator and the spelling is the same. A text added here is excused from
// reading back unchanged in the test below, so the list must stay as narrow as the rows above.
bool IsPowerOfTenBoundary(const std::string& text)
{
    const std::string magnitude = text[0] == '-' ? text.substr(1) : text;
    return magnitude == "1E+28" || magnitude == "1E-38";
}

// Each text written is the C library's text, is accepted and reads back to a float that writes
// the same text; at the two boundary texts above it writes the text below, which then holds.
TEST(NumberText, EveryWrittenTextReadsBackToTheSameText)
{
    std::vector<std::uint32_t> patterns;
    // The counter has 64 bits because a 32-bit one could never exceed 0xFFFFFFFF, and the loop
    // would not end. The step of 4001 gives 1073474 patterns spread over both signs and the whole
    // exponent range.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4001) {
        patterns.push_back(static_cast<std::uint32_t>(bits));
    }
    std::mt19937 random(20240501u);
    for (int k = 0; k < 200000; ++k) {
        patterns.push_back(static_cast<std::uint32_t>(random()));
    }
    // Powers of ten sit where the decimal step changes; take their float neighbours too.
    for (int exponent = -45; exponent <= 38; ++exponent) {
        const float near = TextToSingle("1e" + std::to_string(exponent));
        for (int step = -3; step <= 3; ++step) {
            // The sum is unsigned and may wrap at the low end: 1e-45 has pattern 1, so step -3
            // gives 0xFFFFFFFE. That is a NaN, and the finite check in the loop below drops it.
            patterns.push_back(Bits(near) + step);
            patterns.push_back((Bits(near) + step) | 0x80000000u);
        }
    }

    int checked = 0;
    int boundaries = 0;
    int failures = 0;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const float value = std::bit_cast<float>(patterns[k]);
        if (!std::isfinite(value)) {
            continue;
        }
        // Alternating by index covers both separators without doubling the run. The patterns
        // before the powers of ten are even in number, so there the positive neighbours are
        // written with a point and the negative ones with a comma.
        const char* separator = (k % 2 == 0) ? "." : ",";
        const std::string text = SingleToText(value, separator);
        const bool accepted = IsNumericText(text, separator);
        std::string again = SingleToText(TextToSingle(text, separator), separator);
        ++checked;
        // Only a text that did change and is a boundary text gets this second chance. For "1E+28"
        // the second text is 9.999999E+27; it is read and written once more and has to stay the
        // same.
        if (again != text && IsPowerOfTenBoundary(text)) {
            ++boundaries;
            const std::string below = again;
            again = SingleToText(TextToSingle(below, separator), separator);
            if (again != below) {
                // The prefix makes the result differ from the written text, so the comparison
                // further down counts it as a failure and the message shows the reason.
                again = "unstable " + again;
            } else {
                // Putting the original text back marks the permitted change as passed for the
                // comparison further down.
                again = text;
            }
        }
        // The same value against the C library's printf and strtof.
        const RoundTrip trip = CheckDisplayRoundTrip(value, separator);
        // The order inside these conditions matters: the counter rises only when there is a
        // failure to report, and only the first ten are printed, which keeps the output readable
        // if many values fail.
        if (trip.failure && ++failures <= 10) ADD_FAILURE() << *trip.failure;
        // The boundary test comes before the increment, so a permitted change of text is neither
        // counted nor printed.
        if (trip.textChanges && !IsPowerOfTenBoundary(text) && ++failures <= 10)
            ADD_FAILURE() << *trip.textChanges;
        if (!accepted || again != text) {
            if (++failures <= 10) {
                ADD_FAILURE() << "bits 0x" << std::hex << patterns[k] << std::dec << " wrote \""
                              << text << "\", accepted " << accepted << ", read back as \"" << again
                              << '"';
            }
        }
    }
    // Catches failures past the tenth, which were counted without a message of their own.
    EXPECT_EQ(failures, 0);
    // About 1.27 million patterns are collected and roughly one in 256 is infinite or NaN, so a
    // count under this limit would mean that the generation or the finite check had changed.
    EXPECT_GT(checked, 1200000);
    // Shows that the boundary branch really ran. The neighbours of the powers of ten supply such a
    // case: the float one step above the one read from 1e28 writes as 1E+28.
    EXPECT_GT(boundaries, 0);
}

}  // namespace
}  // namespace orvanta::core
