#include "core/cashflow/Amount.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "core/Ascii.h"
#include "core/NumberText.h"

namespace orvanta::core::cashflow {

namespace {

// A folded text has only ASCII blanks left.
std::string_view TrimAscii(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Steps over one of the marks at the front of s; true when one was there.
bool TakePrefix(std::string_view& s, std::span<const std::string_view> marks)
{
    for (const std::string_view mark : marks) {
        if (s.starts_with(mark)) {
            s = TrimAscii(s.substr(mark.size()));
            return true;
        }
    }
    return false;
}

bool TakeSuffix(std::string_view& s, std::span<const std::string_view> marks)
{
    for (const std::string_view mark : marks) {
        if (s.ends_with(mark)) {
            s = TrimAscii(s.substr(0, s.size() - mark.size()));
            return true;
        }
    }
    return false;
}

using Marks = std::array<std::string_view, 2>;
constexpr Marks kYen{"\u00A5", "\uFFE5"};
constexpr Marks kTriangle{"\u25B3", "\u25B2"};
constexpr Marks kOpen{"(", "\uFF08"};
constexpr Marks kClose{")", "\uFF09"};
constexpr std::array<std::string_view, 1> kYenAfter{"\u5186"};

// The integer part's commas, when they group it in threes from the right: "1,234,567".
// Nothing when a comma stands anywhere else.
std::optional<std::string> WithoutGrouping(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t end = i;
    while (end < s.size() && (IsDigit(s[end]) || s[end] == ',')) {
        ++end;
    }
    const std::string_view integer = s.substr(i, end - i);
    if (integer.find(',') == std::string_view::npos) {
        if (s.find(',', end) != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(s);
    }
    const std::size_t first = integer.find(',');
    if (first == 0 || first > 3) {
        return std::nullopt;
    }
    for (std::size_t k = first; k < integer.size(); k += 4) {
        if (integer[k] != ',' || integer.size() - k < 4 ||
            !std::all_of(integer.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                         integer.begin() + static_cast<std::ptrdiff_t>(k) + 4, IsDigit)) {
            return std::nullopt;
        }
    }
    if (s.find(',', end) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string plain(s.substr(0, i));
    for (const char c : integer) {
        if (c != ',') {
            plain.push_back(c);
        }
    }
    plain.append(s.substr(end));
    return plain;
}

constexpr DecimalReading kNotNumber{std::nullopt, NumberFault::kNotNumber};

// The exact value within the digit and magnitude limits, normalised.
DecimalReading ToDecimal(const ExactDecimal& exact)
{
    if (exact.digits.empty()) {
        return {Decimal{}, NumberFault::kNone};
    }
    const auto count = static_cast<std::int64_t>(exact.digits.size());
    if (count > kMaxDigits) {
        return {std::nullopt, NumberFault::kTooManyDigits};
    }
    const std::int64_t lead = exact.exponent + count - 1;
    if (lead < kMinLeadExponent || lead > kMaxLeadExponent) {
        return kNotNumber;
    }
    std::int64_t digits = 0;
    for (const char c : exact.digits) {
        digits = digits * 10 + (c - '0');
    }
    // The reader drops trailing zeros, so the digits are normalised already.
    return {Decimal{exact.negative ? -digits : digits, static_cast<int>(exact.exponent)},
            NumberFault::kNone};
}

// The marks before the number: "△", "¥", and a sign before "¥"; the signs
// they bring are counted, and whether one is negative.
void TakeLeadingMarks(std::string_view& s, int& signs, bool& negative, bool& yen)
{
    for (bool more = true; more;) {
        more = false;
        if (TakePrefix(s, kTriangle)) {
            ++signs;
            negative = true;
            more = true;
        } else if (!yen && TakePrefix(s, kYen)) {
            yen = more = true;
        } else if (!yen && (s.starts_with('-') || s.starts_with('+'))) {
            std::string_view rest = TrimAscii(s.substr(1));
            if (TakePrefix(rest, kYen)) {
                ++signs;
                negative = negative || s.front() == '-';
                s = rest;
                yen = more = true;
            }
        }
    }
}

// A spreadsheet's negative: "(1,000)", "△1,000", "-¥1,000"; its currency: "¥1,000",
// "1,000円", taken off s. One sign at most, from whichever mark or the number
// itself: whether the marks make it negative, none when they do not read.
std::optional<bool> TakeSignMarks(std::string_view& s)
{
    int signs = 0;
    bool negative = false;
    if (TakePrefix(s, kOpen)) {
        if (!TakeSuffix(s, kClose)) {
            return std::nullopt;
        }
        ++signs;
        negative = true;
    }
    bool yen = false;
    TakeLeadingMarks(s, signs, negative, yen);
    if (!yen) {
        TakeSuffix(s, kYenAfter);
    }
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        ++signs;
    }
    if (signs > 1) {
        return std::nullopt;
    }
    return negative;
}

}  // namespace

std::optional<Decimal> ReadAmount(std::string_view text, std::string_view decimalSeparator)
{
    return ReadAmountWithFault(text, decimalSeparator).value;
}

DecimalReading ReadAmountWithFault(std::string_view text, std::string_view decimalSeparator)
{
    const std::optional<std::string> folded = FoldNumberText(text);
    if (!folded) {
        return kNotNumber;
    }
    std::string_view s = *folded;
    const std::optional<bool> negative = TakeSignMarks(s);
    if (!negative) {
        return kNotNumber;
    }
    std::optional<std::string> plain = std::string(s);
    if (decimalSeparator != "," && decimalSeparator != "\uFF0C") {
        plain = WithoutGrouping(s);
    }
    if (!plain) {
        return kNotNumber;
    }
    std::optional<ExactDecimal> exact = ReadExactDecimal(*plain, decimalSeparator);
    if (!exact) {
        return kNotNumber;
    }
    if (*negative) {
        exact->negative = true;
    }
    return ToDecimal(*exact);
}

std::optional<Decimal> ReadRate(std::string_view text, std::string_view decimalSeparator)
{
    return ReadRateWithFault(text, decimalSeparator).value;
}

DecimalReading ReadRateWithFault(std::string_view text, std::string_view decimalSeparator)
{
    const std::optional<ExactDecimal> exact = ReadExactDecimal(text, decimalSeparator);
    if (!exact) {
        return kNotNumber;
    }
    return ToDecimal(*exact);
}

std::optional<int> ReadCount(std::string_view text)
{
    const std::optional<std::string> folded = FoldNumberText(text);
    if (!folded) {
        return std::nullopt;
    }
    if (folded->empty()) {
        return 1;
    }
    const std::optional<ExactDecimal> exact = ReadExactDecimal(*folded);
    // Digits without trailing zeros: a negative exponent is a fraction, and four places at
    // most keep the count below 10000.
    if (!exact || exact->negative || exact->digits.empty() || exact->exponent < 0 ||
        static_cast<std::int64_t>(exact->digits.size()) + exact->exponent > 4) {
        return std::nullopt;
    }
    int count = 0;
    for (const char c : exact->digits) {
        count = count * 10 + (c - '0');
    }
    for (std::int64_t k = 0; k < exact->exponent; ++k) {
        count *= 10;
    }
    return count;
}

std::string DecimalToText(const Decimal& value, std::string_view decimalSeparator)
{
    if (value.digits == 0) {
        return "0";
    }
    const bool negative = value.digits < 0;
    // 15 digits at most: the magnitude fits whatever the sign.
    std::string digits = std::to_string(negative ? -value.digits : value.digits);
    std::string text = negative ? "-" : "";
    if (value.exponent >= 0) {
        text += digits;
        text.append(static_cast<std::size_t>(value.exponent), '0');
        return text;
    }
    const auto places = static_cast<std::size_t>(-value.exponent);
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    text += std::string_view(digits).substr(0, digits.size() - places);
    text += decimalSeparator.empty() ? std::string_view(".") : decimalSeparator;
    text += std::string_view(digits).substr(digits.size() - places);
    return text;
}

bool IsAboveMinusOne(const Decimal& rate)
{
    if (rate.digits >= 0) return true;
    // A negative rate is above −1 when it is less than 1 in size: its digits,
    // normalised, fit in the places after the point.
    int digits = 0;
    for (std::int64_t d = rate.digits; d != 0; d /= 10) ++digits;
    return digits + rate.exponent <= 0;
}

}  // namespace orvanta::core::cashflow
