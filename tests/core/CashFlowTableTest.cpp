/*
 * Checks how cash-flow text becomes exact numbers and rows, and how rows become text again. Cell
 * texts go through the amount, rate and count readers. Whole tables go through ReadTable, which
 * gives either the rows or an error naming the place. The two table limits are checked both
 * through ReadTable and by calling CheckLimits on rows built in memory. The writers are tested by
 * reading their output back, so a change in the reader can fail their tests too. Cases sit in
 * tables of named structs, each with a parameterized test that runs the same assertions on every
 * entry.
 */
#include "core/cashflow/Amount.h"
#include "core/cashflow/Table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvanta::core::cashflow {

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads for types declared in
// the headers must stay outside the unnamed namespace below, where that lookup would not see them.
// The stored parts are printed unevaluated: 1200, held as 12 and 2, shows as 12E2.
void PrintTo(const Decimal& d, std::ostream* out) { *out << d.digits << "E" << d.exponent; }
// Any value other than the first two prints as kTooManyDigits, so a new enumerator needs its own
// arm here.
void PrintTo(NumberFault f, std::ostream* out)
{
    *out << (f == NumberFault::kNone        ? "kNone"
             : f == NumberFault::kNotNumber ? "kNotNumber"
                                            : "kTooManyDigits");
}
void PrintTo(const Row& r, std::ostream* out)
{
    *out << r.amount.digits << "E" << r.amount.exponent << " x" << r.count;
}

namespace {

// Turns a case's name into the suffix of its test's name. The lambda is generic, so it serves each
// case struct that has a name member. GoogleTest accepts only letters, digits and underscores in
// these names, and they must be unique within one instantiation.
const auto kName = [](const auto& info) { return std::string(info.param.name); };

// --- Amounts ---------------------------------------------------------------------------------

struct AmountCase {
    const char* name;
    std::string text;
    // An expected zero is Decimal{}, which is a value and not the same as nothing.
    std::optional<Decimal> value;  // digits · 10^exponent; nothing: refused
    // The decimal point used in the text. Only cases where the comma plays that part set it.
    std::string separator = ".";
};

// Shows the case by name in failure messages, where GoogleTest would otherwise dump the struct's
// bytes. This overload can be in the unnamed namespace because its type is there too.
void PrintTo(const AmountCase& c, std::ostream* out) { *out << c.name; }

class AmountTest : public testing::TestWithParam<AmountCase> {};

TEST_P(AmountTest, ReadsTheExactDecimalOrRefuses)
{
    const AmountCase& c = GetParam();
    // Comparing optionals covers both outcomes at once: a refusal must equal nullopt, and a
    // reading must match the expected digits and exponent.
    EXPECT_EQ(ReadAmount(c.text, c.separator), c.value) << c.text;
}

// Trailing zeros move into the exponent, so 1200 is 12·10^2, and 1234567890123450000 still has
// fifteen significant digits, with exponent 4. The largest case has 14 digits after its point,
// which gives the exponent 99 − 14 = 85. One step beyond either end, 9E-100 or 1E+100, is refused,
// but zero is accepted with any exponent. The malformed UTF-8 literal is split in two because a
// hex escape takes in every hex digit after it, and "\xFF1" would be a single escape.
INSTANTIATE_TEST_SUITE_P(
    NumberTexts, AmountTest,
    testing::Values(
        AmountCase{"Whole", "1200", Decimal{12, 2}},
        AmountCase{"Negative", "-5000", Decimal{-5, 3}},
        AmountCase{"Fraction", "0.0000003", Decimal{3, -7}},
        AmountCase{"TrailingZerosDropped", "12.3400", Decimal{1234, -2}},
        AmountCase{"Zero", "0", Decimal{}}, AmountCase{"NegativeZero", "-0.00", Decimal{}},
        AmountCase{"Exponent", "1.5E+3", Decimal{15, 2}},
        AmountCase{"SmallExponent", "1E-6", Decimal{1, -6}},
        AmountCase{"LargeExponent", "1E+14", Decimal{1, 14}},
        AmountCase{"FullWidth", "－１２３．５", Decimal{-1235, -1}},
        AmountCase{"Blanks", "\u3000 42\r\n", Decimal{42, 0}},
        AmountCase{"FifteenDigits", "123456789012345", Decimal{123456789012345, 0}},
        AmountCase{"FifteenDigitsThenZeros", "1234567890123450000", Decimal{123456789012345, 4}},
        AmountCase{"SixteenDigits", "1234567890123456", std::nullopt},
        AmountCase{"SixteenthDigitAfterPoint", "1.234567890123456", std::nullopt},
        AmountCase{"Smallest", "1E-99", Decimal{1, -99}},
        AmountCase{"Largest", "9.99999999999999E+99", Decimal{999999999999999, 85}},
        AmountCase{"TooSmall", "9E-100", std::nullopt},
        AmountCase{"TooLarge", "1E+100", std::nullopt},
        AmountCase{"ZeroWithAnyExponent", "0E+500", Decimal{}},
        AmountCase{"Empty", "", std::nullopt}, AmountCase{"Blank", "  ", std::nullopt},
        AmountCase{"Word", "金額", std::nullopt}, AmountCase{"TwoPoints", "1.5.5", std::nullopt},
        AmountCase{"InnerBlank", "1 000", std::nullopt},
        AmountCase{"ExponentWithoutDigits", "1E", std::nullopt},
        AmountCase{"MalformedUtf8",
                   "\xFF"
                   "1",
                   std::nullopt},
        AmountCase{"CommaAsSeparator", "1,5", Decimal{15, -1}, ","}),
    kName);

// An amount may carry one sign and one yen mark. Minus, either triangle and parentheses all count
// as the negative sign, so combining two of them is refused, as is a yen mark on both sides. Sign
// and leading yen may come in either order. Grouping needs a lead of one to three digits and then
// groups of exactly three, in the whole part only: 1,234,567 reads, but 1,23 and 1234,567 do not.
// When the comma is the decimal point there is no grouping, and 1,234 means 1234·10^-3.
INSTANTIATE_TEST_SUITE_P(
    SpreadsheetForms, AmountTest,
    testing::Values(AmountCase{"Grouped", "1,234,567", Decimal{1234567, 0}},
                    AmountCase{"GroupedWithFraction", "1,000.5", Decimal{10005, -1}},
                    AmountCase{"GroupedNegative", "-12,000", Decimal{-12, 3}},
                    AmountCase{"FullWidthComma", "１，０００", Decimal{1, 3}},
                    AmountCase{"GroupOfTwo", "1,23", std::nullopt},
                    AmountCase{"GroupOfFour", "1,2345", std::nullopt},
                    AmountCase{"LeadGroupOfFour", "1234,567", std::nullopt},
                    AmountCase{"LeadingComma", ",123", std::nullopt},
                    AmountCase{"DoubleComma", "1,,234", std::nullopt},
                    AmountCase{"CommaInFraction", "1.234,5", std::nullopt},
                    AmountCase{"CommaInExponent", "1E1,000", std::nullopt},
                    AmountCase{"NoGroupingWhenCommaIsThePoint", "1,234", Decimal{1234, -3}, ","},
                    AmountCase{"Yen", "\u00A51,000", Decimal{1, 3}},
                    AmountCase{"FullWidthYen", "￥1,000", Decimal{1, 3}},
                    AmountCase{"YenThenSign", "¥-1,000", Decimal{-1, 3}},
                    AmountCase{"SignThenYen", "-¥1,000", Decimal{-1, 3}},
                    AmountCase{"PlusThenYen", "+¥1,000", Decimal{1, 3}},
                    AmountCase{"YenAfter", "1,000円", Decimal{1, 3}},
                    AmountCase{"YenAfterBlank", "-1,000 円", Decimal{-1, 3}},
                    AmountCase{"WhiteTriangle", "△800", Decimal{-8, 2}},
                    AmountCase{"BlackTriangle", "▲1,500.25", Decimal{-150025, -2}},
                    AmountCase{"TriangleAndYen", "△¥1,000", Decimal{-1, 3}},
                    AmountCase{"YenAndTriangle", "¥▲1,000", Decimal{-1, 3}},
                    AmountCase{"Parentheses", "(1,000)", Decimal{-1, 3}},
                    AmountCase{"FullWidthParentheses", "（２，０００）", Decimal{-2, 3}},
                    AmountCase{"ParenthesesAndYen", "(¥1,000)", Decimal{-1, 3}},
                    AmountCase{"ParenthesesAndYenAfter", "( 1,000円 )", Decimal{-1, 3}},
                    AmountCase{"TwoYens", "¥1,000円", std::nullopt},
                    AmountCase{"YenTwice", "¥¥1", std::nullopt},
                    AmountCase{"YenAfterTwice", "1円円", std::nullopt},
                    AmountCase{"YenAlone", "¥", std::nullopt},
                    AmountCase{"TriangleAlone", "△", std::nullopt},
                    AmountCase{"EmptyParentheses", "()", std::nullopt},
                    AmountCase{"OpenParenthesis", "(1", std::nullopt},
                    AmountCase{"CloseParenthesis", "1)", std::nullopt},
                    AmountCase{"NestedParentheses", "((1))", std::nullopt},
                    AmountCase{"TriangleAndMinus", "△-1", std::nullopt},
                    AmountCase{"TwoTriangles", "△▲1", std::nullopt},
                    AmountCase{"ParenthesesAndMinus", "(-1)", std::nullopt},
                    AmountCase{"ParenthesesAndTriangle", "(△1)", std::nullopt},
                    AmountCase{"SignYenSign", "-¥-1", std::nullopt},
                    AmountCase{"TriangleAfter", "1△", std::nullopt},
                    AmountCase{"YenInside", "1¥000", std::nullopt}),
    kName);

// Why a text is refused: too many significant digits is told apart from no number at all, in
// every form an amount or a rate takes, and a text that reads says nothing is wrong.
struct FaultCase {
    const char* name;
    std::string text;
    // Expected separately because the same text can fail for different reasons: with a triangle, a
    // yen mark or parentheses, sixteen digits are too many for an amount but no number at all for
    // a rate.
    NumberFault amount, rate;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class NumberFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(NumberFaultTest, TellsTooManyDigitsFromNoNumber)
{
    const FaultCase& c = GetParam();
    const DecimalReading amount = ReadAmountWithFault(c.text);
    EXPECT_EQ(amount.fault, c.amount) << c.text;
    // The plain reader and the one that reports a fault must agree on the value, so neither can
    // change its rules alone.
    EXPECT_EQ(amount.value, ReadAmount(c.text)) << c.text;
    // Ties the two members together: a value is present exactly when the fault is kNone.
    EXPECT_EQ(amount.value.has_value(), c.amount == NumberFault::kNone) << c.text;
    const DecimalReading rate = ReadRateWithFault(c.text);
    EXPECT_EQ(rate.fault, c.rate) << c.text;
    EXPECT_EQ(rate.value, ReadRate(c.text)) << c.text;
    EXPECT_EQ(rate.value.has_value(), c.rate == NumberFault::kNone) << c.text;
}

// Short names that keep the case table readable. In each case the amount's fault comes first and
// the rate's second.
constexpr NumberFault kReads = NumberFault::kNone;
constexpr NumberFault kNoNumber = NumberFault::kNotNumber;
constexpr NumberFault kDigits = NumberFault::kTooManyDigits;

// Too many digits is reported only for a text that is otherwise well formed: a trailing letter or
// bad grouping makes sixteen digits no number. 1E+100 is also no number, since its single digit is
// not too many and only its size is refused. Plain grouping commas do not hide the digit count
// from a rate, as 1,234,567,890,123,456 shows.
INSTANTIATE_TEST_SUITE_P(
    Faults, NumberFaultTest,
    testing::Values(
        FaultCase{"FifteenDigits", "123456789012345", kReads, kReads},
        FaultCase{"FifteenDigitsThenZeros", "1234567890123450000", kReads, kReads},
        FaultCase{"SixteenDigits", "1234567890123456", kDigits, kDigits},
        FaultCase{"SixteenthDigitAfterPoint", "-1.234567890123456", kDigits, kDigits},
        FaultCase{"SixteenDigitsWithExponent", "1.234567890123456E+3", kDigits, kDigits},
        FaultCase{"SixteenDigitsFullWidth", "１２３４５６７８９０１２３４５６", kDigits, kDigits},
        FaultCase{"SixteenDigitsGrouped", "1,234,567,890,123,456", kDigits, kDigits},
        FaultCase{"SixteenDigitsAsASpreadsheetShows", "△¥1,234,567,890,123,456", kDigits,
                  kNoNumber},
        FaultCase{"SixteenDigitsInParentheses", "(1234567890123456円)", kDigits, kNoNumber},
        FaultCase{"Empty", "", kNoNumber, kNoNumber},
        FaultCase{"Word", "金額", kNoNumber, kNoNumber},
        FaultCase{"SixteenDigitsThenAWord", "1234567890123456x", kNoNumber, kNoNumber},
        FaultCase{"SixteenDigitsBadlyGrouped", "12,34567890123456", kNoNumber, kNoNumber},
        FaultCase{"TooLarge", "1E+100", kNoNumber, kNoNumber}),
    kName);

// A rate takes the number texts, exact, and none of an amount's marks.
struct RateCase {
    const char* name;
    std::string text;
    std::optional<Decimal> value;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class RateTextTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateTextTest, ReadsTheExactDecimalOrRefuses)
{
    EXPECT_EQ(ReadRate(GetParam().text), GetParam().value) << GetParam().text;
}

// Reading sets no lower bound, so -1.5 reads as -15·10^-1; whether a rate lies above −1 is a
// separate check, tested next. The zero before the point is not a significant digit, so
// 0.123456789012345 has fifteen and still reads.
INSTANTIATE_TEST_SUITE_P(
    Rates, RateTextTest,
    testing::Values(RateCase{"Plain", "0.05", Decimal{5, -2}},
                    RateCase{"Exponent", "5E-2", Decimal{5, -2}},
                    RateCase{"FullWidth", "０．１", Decimal{1, -1}},
                    RateCase{"BelowMinusOne", "-1.5", Decimal{-15, -1}},
                    RateCase{"FifteenDigits", "0.123456789012345", Decimal{123456789012345, -15}},
                    RateCase{"SixteenDigits", "0.1234567890123456", std::nullopt},
                    RateCase{"TooLarge", "1E+100", std::nullopt},
                    RateCase{"Triangle", "△0.05", std::nullopt},
                    RateCase{"Parentheses", "(0.05)", std::nullopt},
                    RateCase{"Yen", "¥1", std::nullopt}, RateCase{"Empty", "", std::nullopt}),
    kName);

// The window's rates lie above −1: the edge itself and everything beyond it are refused.
TEST(RateTextTest, AboveMinusOneUpToTheEdge)
{
    // The two long cases are the nearest neighbours of −1 that fifteen digits can write, one on
    // each side. -1E-99 and -1E+99 share the digits −1 and differ only in exponent, so a check
    // that looked at the digits alone would fail one of them. -0.1E+1 is −1 written another way
    // and must be refused like it.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},        {"5", true},
        {"-0.5", true},     {"-0.999999999999999", true},
        {"-1", false},      {"-1.00000000000001", false},
        {"-1E-99", true},   {"-1E+99", false},
        {"-10", false},     {"-0.1E+1", false},
        {"-9.99E-1", true},
    };
    for (const auto& [text, above] : cases) {
        const auto rate = ReadRate(text);
        // Stops the test before the next line dereferences an optional that holds nothing.
        ASSERT_TRUE(rate) << text;
        EXPECT_EQ(IsAboveMinusOne(*rate), above) << text;
    }
}

// --- Counts ----------------------------------------------------------------------------------

struct CountCase {
    const char* name;
    std::string text;
    // Nothing: refused. A blank text is not refused; it counts as 1.
    std::optional<int> count;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountTest, ReadsAWholeNumberFromOneTo9999)
{
    EXPECT_EQ(ReadCount(GetParam().text), GetParam().count) << GetParam().text;
}

// What matters is the value, not how it is written: 12.0 is 12, 9.999E3 is 9999, and leading zeros
// or a plus sign do no harm. Blank text, including the ideographic space, means one period. 1E18
// does not fit a 32-bit int, so it checks that a huge value is refused and not wrapped into the
// range.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountTest,
    testing::Values(
        CountCase{"EmptyIsOne", "", 1}, CountCase{"BlankIsOne", " \u3000\t", 1},
        CountCase{"One", "1", 1}, CountCase{"Largest", "9999", 9999},
        CountCase{"FullWidth", "１２", 12}, CountCase{"LeadingZeros", "0010", 10},
        CountCase{"Plus", "+7", 7}, CountCase{"Exponent", "1E3", 1000},
        CountCase{"WholeWithPoint", "12.0", 12}, CountCase{"ExponentToLargest", "9.999E3", 9999},
        CountCase{"Zero", "0", std::nullopt}, CountCase{"PastLargest", "10000", std::nullopt},
        CountCase{"ExponentPastLargest", "1E4", std::nullopt},
        CountCase{"FarPastLargest", "1E18", std::nullopt},
        CountCase{"Fraction", "1.5", std::nullopt},
        CountCase{"SmallFraction", "1E-1", std::nullopt}, CountCase{"Negative", "-1", std::nullopt},
        CountCase{"Word", "回", std::nullopt}),
    kName);

// --- Plain text of a decimal -----------------------------------------------------------------

struct TextCase {
    const char* name;
    Decimal value;
    std::string text;
    std::string separator = ".";
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class DecimalTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DecimalTextTest, WritesPlainNotationAndReadsBack)
{
    const TextCase& c = GetParam();
    // The same separator is used to write and to read. With 15·10^-1 and a comma the text is 1,5,
    // which would be refused as bad grouping if read with the default point.
    const std::string text = DecimalToText(c.value, c.separator);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ReadAmount(text, c.separator), c.value);
}

// No exponent is ever expected in the output, however long it gets. The largest value takes 15
// digits and 85 zeros; the smallest has 98 zeros after the point and then its 1, which makes 99
// places. With 25·10^-2 the digits exactly fill the two places, so the zero before the point has
// to be added.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalTextTest,
    testing::Values(TextCase{"Zero", Decimal{}, "0"},
                    TextCase{"Million", Decimal{-1, 6}, "-1000000"},
                    TextCase{"SmallFraction", Decimal{3, -7}, "0.0000003"},
                    TextCase{"Mixed", Decimal{12345, -2}, "123.45"},
                    TextCase{"NegativeHalf", Decimal{-5, -1}, "-0.5"},
                    TextCase{"DigitsEqualPlaces", Decimal{25, -2}, "0.25"},
                    TextCase{"FifteenDigits", Decimal{-999999999999999, 0}, "-999999999999999"},
                    TextCase{"LocaleSeparator", Decimal{15, -1}, "1,5", ","},
                    TextCase{"Largest", Decimal{999999999999999, 85},
                             "999999999999999" + std::string(85, '0')},
                    TextCase{"Smallest", Decimal{-1, -99}, "-0." + std::string(98, '0') + "1"}),
    kName);

// --- Tables ----------------------------------------------------------------------------------

using Rows = std::vector<Row>;

// Builds an expected row. Pass digits without trailing zeros, the form the amount cases expect:
// 1200 received ten times is R(12, 2, 10).
Row R(std::int64_t digits, int exponent, int count = 1)
{
    return Row{Decimal{digits, exponent}, count};
}

struct TableCase {
    const char* name;
    std::string text;
    // Empty rows with an empty error still mean success, as for a header alone or an empty text.
    Rows rows;               // when error is empty
    std::string error = {};  // the refusal's whole text
    std::string separator = ".";
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class ReadTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(ReadTableTest, ReadsEveryRowOrRefusesWithTheLine)
{
    const TableCase& c = GetParam();
    const auto result = ReadTable(c.text, c.separator);
    if (c.error.empty()) {
        // The streamed message is evaluated only when the assertion fails. That matters because
        // std::get throws when the variant holds the other type, which it does on each passing
        // run.
        ASSERT_TRUE(std::holds_alternative<Rows>(result)) << std::get<TableError>(result).Text();
        EXPECT_EQ(std::get<Rows>(result), c.rows);
    } else {
        ASSERT_TRUE(std::holds_alternative<TableError>(result));
        // Compares the whole text, so the line number and the wording are both fixed by the cases.
        EXPECT_EQ(std::get<TableError>(result).Text(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadTableTest,
    testing::Values(
        TableCase{
            "CommaWithHeaderCrLf", "金額,回数\r\n-5000,1\r\n1200,10\r\n", {R(-5, 3), R(12, 2, 10)}},
        TableCase{"TabWithHeaderLf", "金額\t回数\n-100\t\n230\t2\n", {R(-1, 2), R(23, 1, 2)}},
        TableCase{"CrOnly", "-1\r2\r", {R(-1, 0), R(2, 0)}},
        TableCase{"OneColumnNoHeader", "-100\n230\n-132", {R(-1, 2), R(23, 1), R(-132, 0)}},
        TableCase{"Bom", "\xEF\xBB\xBF金額,回数\r\n7,3\r\n", {R(7, 0, 3)}},
        TableCase{"BomWithoutHeader", "\xEF\xBB\xBF-7\r\n", {R(-7, 0)}},
        TableCase{"QuotedGrouping", "\"1,234\",\"2\"\n", {R(1234, 0, 2)}},
        TableCase{"QuotedHeaderWithDoubledQuotes", "\"金額 \"\"円\"\"\",\"回数\"\n5\n", {R(5, 0)}},
        TableCase{"QuotedEmptyCount", "5,\"\"\n", {R(5, 0)}},
        TableCase{"BlankAfterClosingQuote", "\"5\" ,2\n", {R(5, 0, 2)}},
        TableCase{"SpreadsheetForms",
                  "\"￥-5,000\",1\n△800\n\"(1,000)\"\n\"1,200円\",\"2\"\n",
                  {R(-5, 3), R(-8, 2), R(-1, 3), R(12, 2, 2)}},
        TableCase{"TabBlockKeepsGrouping", "1,234\t2\r\n-5\t\r\n", {R(1234, 0, 2), R(-5, 0)}},
        TableCase{"TabBlockLocaleComma", "1,5\t2\n", {R(15, -1, 2)}, "", ","},
        TableCase{"EmptyLinesAndEmptyCells", "\n\n5,2\r\n\r\n,,\r\n \n6\n", {R(5, 0, 2), R(6, 0)}},
        TableCase{"EmptyThirdColumn", "5,2,\n6,,\n", {R(5, 0, 2), R(6, 0)}},
        TableCase{"ManyEmptyColumns", "5,2" + std::string(100000, ',') + "\n", {R(5, 0, 2)}},
        TableCase{"HeaderAfterEmptyLines", "\n\n金額\n5\n", {R(5, 0)}},
        TableCase{"HeaderWithEmptyCount", "金額,\n5\n", {R(5, 0)}},
        TableCase{"HeaderOnly", "金額,回数\r\n", {}}, TableCase{"Empty", "", {}},
        TableCase{"CopyBlockTable",
                  "金額\t回数\r\n-100\t1\r\n1.5\t9999\r\n",
                  {R(-1, 2), R(15, -1, 9999)}},
        TableCase{"BadAmount",
                  "金額,回数\n1\n2\n3\n4\n5\nabc,1\n",
                  {},
                  "7 行目: 金額が数値ではありません。"},
        TableCase{"SixteenDigits",
                  "金額,回数\n1\n2\n3\n4\n5\n1234567890123456,1\n",
                  {},
                  "7 行目: 金額は有効数字 15 桁までです。"},
        TableCase{"QuotedGroupedSixteenDigits",
                  "5\n\"▲1,234,567,890,123,456\",2\n",
                  {},
                  "2 行目: 金額は有効数字 15 桁までです。"},
        // Not a header to skip: a number, refused for its digits.
        TableCase{"SixteenDigitsOnTheFirstLine",
                  "1234567890123456,2\n5\n",
                  {},
                  "1 行目: 金額は有効数字 15 桁までです。"},

        TableCase{
            "BadCount", "金額,回数\n1,2\n1,0\n", {}, "3 行目: 回数は 1 から 9999 までの整数です。"},
        TableCase{"FractionCount", "1,1.5\n", {}, "1 行目: 回数は 1 から 9999 までの整数です。"},
        TableCase{"EmptyAmount", ",3\n", {}, "1 行目: 金額が数値ではありません。"},
        TableCase{"EmptyLinesCounted",
                  "\r\n\r\n5\r\n\r\nx\r\n",
                  {},
                  "5 行目: 金額が数値ではありません。"},
        TableCase{"HeaderOnlyOnTheFirstLine",
                  "金額\n5\n回数\n",
                  {},
                  "3 行目: 金額が数値ではありません。"},
        TableCase{
            "FirstLineWithANumberIsData", "abc,2\n5\n", {}, "1 行目: 金額が数値ではありません。"},
        TableCase{"ThirdColumn", "5,1\n6,1,7\n", {}, "2 行目: 列は金額と回数の 2 列までです。"},
        TableCase{
            "FarColumnAfterEmptyOnes", "5,1,,,,9\n", {}, "1 行目: 列は金額と回数の 2 列までです。"},
        TableCase{"QuotedLineBreakCounted",
                  "\"5\r\n\",1\n\"6\n\"\nx\n",
                  {},
                  "5 行目: 金額が数値ではありません。"},
        TableCase{"UnclosedQuote", "5\n\"6,1\n", {}, "2 行目: 金額が数値ではありません。"},
        TableCase{"TextAfterClosingQuote", "\"6\"7,1\n", {}, "1 行目: 金額が数値ではありません。"},
        TableCase{"StrayQuote", "6\"7,1\n", {}, "1 行目: 金額が数値ではありません。"},
        TableCase{
            "QuotedBadCount", "6,\"2\"x\n", {}, "1 行目: 回数は 1 から 9999 までの整数です。"},
        TableCase{"UngroupedCommaSplitsTheCells",
                  "1,234,567\n",
                  {},
                  "1 行目: 列は金額と回数の 2 列までです。"},
        TableCase{"MalformedUtf8", "5\n\xE9\x87,1\n", {}, "2 行目: 金額が数値ではありません。"}),
    kName);

// A refusal names the cell too: the row of the table its line would fill, which headers, empty
// lines and a quoted field's line breaks do not count, and the column of the bad cell.
TEST(ReadTableTest, RefusalNamesTheRowAndColumnItWouldFill)
{
    struct Place {
        const char* text;
        // The line counts from 1, the row and column from 0. Column 0 is the amount, 1 the count,
        // and 2 the first one too many.
        int line, row, column;
    };
    const Place places[] = {
        {"5\nx\n", 2, 1, 0},
        {"金額\t回数\r\n\r\n5\t1\r\n\r\n6\tx\r\n", 5, 1, 1},
        {"金額,回数\n1\n2\n\n\n1234567890123456\n", 6, 2, 0},
        {"\"5\r\n\",1\n\"6\n\"\n7,1,8\n", 5, 2, 2},
        {"5,1\n6,\"2\"x\n", 2, 1, 1},
        {"5\n6\n7\n\"8\n", 4, 3, 0},
        {"\n\n\"abc\",1\n", 3, 0, 0},
    };
    for (const Place& place : places) {
        const auto result = ReadTable(place.text);
        ASSERT_TRUE(std::holds_alternative<TableError>(result)) << place.text;
        const TableError& error = std::get<TableError>(result);
        EXPECT_EQ(error.line, place.line) << place.text;
        EXPECT_EQ(error.row, place.row) << place.text;
        EXPECT_EQ(error.column, place.column) << place.text;
    }
}

// Repeats the line as given, so the caller supplies the line break with it.
std::string Lines(int count, const std::string& line)
{
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += line;
    }
    return text;
}

struct LimitCase {
    const char* name;
    std::string text;
    std::optional<std::string_view> error;  // nothing: within the limits
    // Periods are the sum of the rows' counts, not the number of rows. Refused cases put 0 here,
    // which the test does not look at.
    long periods;                           // when within
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class TableLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(TableLimitTest, RefusesPastTheLimitsAndNotBefore)
{
    const LimitCase& c = GetParam();
    const auto result = ReadTable(c.text);
    if (!c.error) {
        ASSERT_TRUE(std::holds_alternative<Rows>(result)) << std::get<TableError>(result).Text();
        const Rows& rows = std::get<Rows>(result);
        EXPECT_EQ(TotalPeriods(rows), c.periods);
        // Rows that ReadTable accepts must also pass the check made on rows alone, so that both
        // places hold the same limits.
        EXPECT_FALSE(CheckLimits(rows).has_value());
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TableError>(result));
    const TableError& error = std::get<TableError>(result);
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.message, *c.error);
    EXPECT_EQ(error.Text(), *c.error);
}

// Each limit is tried exactly at its edge and one past it. 9999 and 1 make 10000 periods and pass;
// 9999 and 2 make 10001 and fail. Likewise 999 rows of ten and one of eleven give 9990 + 11 =
// 10001, with the row count still at its permitted 1000.
INSTANTIATE_TEST_SUITE_P(
    Limits, TableLimitTest,
    testing::Values(LimitCase{"ThousandRows", Lines(1000, "1\r\n"), std::nullopt, 1000},
                    LimitCase{"ThousandAndOneRows", Lines(1001, "1\r\n"), kTooManyRows, 0},
                    LimitCase{"MillionRowsStopEarly", Lines(1000000, "1\n"), kTooManyRows, 0},
                    LimitCase{"TenThousandPeriods", "1,9999\n-1\n", std::nullopt, 10000},
                    LimitCase{"PeriodPastTheLimit", "1,9999\n-1,2\n", kTooManyPeriods, 0},
                    LimitCase{"ThousandRowsOfTenPeriods", Lines(1000, "1,10\n"), std::nullopt,
                              10000},
                    LimitCase{"ThousandRowsPastThePeriods", Lines(999, "1,10\n") + "1,11\n",
                              kTooManyPeriods, 0}),
    kName);

TEST(TableLimitTest, CheckLimitsOnRowsAsTheWindowHoldsThem)
{
    EXPECT_FALSE(CheckLimits(Rows(1000, R(1, 0))).has_value());
    EXPECT_EQ(CheckLimits(Rows(1001, R(1, 0)))->message, kTooManyRows);
    EXPECT_FALSE(CheckLimits(Rows{R(1, 0, 9999), R(2, 0)}).has_value());
    EXPECT_EQ(CheckLimits(Rows{R(1, 0, 9999), R(2, 0, 2)})->message, kTooManyPeriods);
    // An empty table breaks no limit, so a caller that needs at least one row has to check for
    // that itself.
    EXPECT_FALSE(CheckLimits({}).has_value());
}

TEST(TableLimitTest, MessagesStateTheLimits)
{
    // The limits on rows, count and periods are literals here, so changing one means updating
    // these lines along with the message. The digit limit below comes from kMaxDigits, so a
    // message left behind after a change fails by itself.
    EXPECT_NE(kTooManyRows.find("1000"), std::string_view::npos);
    EXPECT_NE(kTooManyPeriods.find("10000"), std::string_view::npos);
    EXPECT_NE(kTooManyPeriods.find("9999"), std::string_view::npos);
    const std::string digits = "有効数字 " + std::to_string(kMaxDigits) + " 桁";
    for (const std::string_view message :
         {kAmountTooManyDigits, kRateTooManyDigits, kFinanceTooManyDigits, kReinvestTooManyDigits})
        EXPECT_NE(message.find(digits), std::string_view::npos) << message;
}

// --- Writing and reading back ----------------------------------------------------------------

TEST(WriteTableTest, WritesBomHeaderAndPlainDecimalsWithCrLf)
{
    // The count is written even when it is 1, and zero is a plain 0. An empty table still gets the
    // byte order mark and the header.
    EXPECT_EQ(WriteTable({R(-1, 6), R(3, -7, 9999), R(0, 0, 2)}),
              "\xEF\xBB\xBF金額,回数\r\n-1000000,1\r\n0.0000003,9999\r\n0,2\r\n");
    EXPECT_EQ(WriteTable({}), "\xEF\xBB\xBF金額,回数\r\n");
}

TEST(WriteTableTest, ReadsBackTheSameRows)
{
    // The third table reaches both ends of the amount range and exactly 10000 periods, and the
    // last has 1000 rows of ten periods, so both limits are met at once. Anything larger would be
    // refused on reading and could not make the round trip.
    const std::vector<Rows> tables = {
        {},
        {R(-5, 3), R(12, 2, 2), R(4, 2), R(12, 2, 7), R(-15, 2)},
        {R(999999999999999, 85, 9999), R(-1, -99)},
        {R(-123456789012345, -15), R(0, 0), R(1, 14, 3)},
        Rows(1000, R(-7, -3, 10)),
    };
    for (const Rows& rows : tables) {
        const auto read = ReadTable(WriteTable(rows));
        ASSERT_TRUE(std::holds_alternative<Rows>(read)) << std::get<TableError>(read).Text();
        EXPECT_EQ(std::get<Rows>(read), rows);
    }
}

// A Japanese spreadsheet's file, as the platform layer hands it over in UTF-8.
TEST(ReadTableFileTest, ReadsTheSpreadsheetFileWithItsHeader)
{
    // Binary mode keeps the file's line ends as they are, so ReadTable sees the real bytes.
    std::ifstream in(ORVANTA_TEST_DATA "/cashflow-plant-utf8.csv", std::ios::binary);
    // Without this check a missing file would give an empty text, which reads as a table of no
    // rows, and the failure would point at the rows and not at the file.
    ASSERT_TRUE(in.good());
    // The braces are needed: with parentheses this line could be parsed as the declaration of a
    // function.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto read = ReadTable(text);
    ASSERT_TRUE(std::holds_alternative<Rows>(read)) << std::get<TableError>(read).Text();
    EXPECT_EQ(std::get<Rows>(read), (Rows{R(-5, 3), R(12, 2, 2), R(4, 2), R(12, 2, 7), R(-15, 2)}));
}

// --- The periods' column ---------------------------------------------------------------------

struct PeriodsCase {
    const char* name;
    // The first period counts from 0, and the last shown is first + count − 1.
    int first, count;
    std::string text;
};

void PrintTo(const PeriodsCase& c, std::ostream* out) { *out << c.name; }

class PeriodsTextTest : public testing::TestWithParam<PeriodsCase> {};

TEST_P(PeriodsTextTest, NamesTheFirstAndLastPeriod)
{
    EXPECT_EQ(PeriodsText(GetParam().first, GetParam().count), GetParam().text);
}

// From period 3, a count of 2 gives 3 + 2 − 1 = 4, written 3–4 with an en dash. A count of 1 shows
// the single number without a dash. The last case ends at 9999, the highest period possible when
// 10000 of them start at 0.
INSTANTIATE_TEST_SUITE_P(Periods, PeriodsTextTest,
                         testing::Values(PeriodsCase{"PeriodZero", 0, 1, "0"},
                                         PeriodsCase{"Run", 1, 10, "1–10"},
                                         PeriodsCase{"Single", 11, 1, "11"},
                                         PeriodsCase{"Two", 3, 2, "3–4"},
                                         PeriodsCase{"ToTheLast", 1, 9999, "1–9999"}),
                         kName);

}  // namespace
}  // namespace orvanta::core::cashflow
