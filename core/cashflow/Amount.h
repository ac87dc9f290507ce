#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::core::cashflow {

// A number of the cash-flow window as typed: the exact decimal
// digits · 10^exponent, at most 15 significant digits, never rounded to a
// float. Kept normalised (digits not divisible by 10, exponent 0 for zero), so
// that equal values compare equal.
struct Decimal {
    std::int64_t digits = 0;
    int exponent = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

inline constexpr int kMaxDigits = 15;

// The magnitudes accepted besides zero: from 1E-99 to just below 1E+100, the decades of the
// program's result notation. A wider range would only make the exact sums longer to no use.
inline constexpr int kMinLeadExponent = -99;
inline constexpr int kMaxLeadExponent = 99;

// Why a text gives no number: it is none, or it has more significant digits than are kept.
// A magnitude outside the range counts as no number.
enum class NumberFault { kNone, kNotNumber, kTooManyDigits };

// A text as read: the value, or why there is none (kNone exactly when there is a value).
struct DecimalReading {
    std::optional<Decimal> value;
    NumberFault fault = NumberFault::kNotNumber;
};

// An amount: the program's number texts (full-width digits, exponents, blanks
// and line breaks around), and what a Japanese spreadsheet shows: commas
// grouping the integer part in threes, a leading ¥ or ￥ or a trailing 円, a
// leading △ or ▲ or parentheses for a negative amount. Nothing when the text
// is not such an amount, has more than 15 significant digits, or lies outside the magnitudes.
// The grouping commas are taken only where the decimal separator is not a comma.
std::optional<Decimal> ReadAmount(std::string_view text, std::string_view decimalSeparator = ".");
// The same, with the reason for a refusal.
DecimalReading ReadAmountWithFault(std::string_view text, std::string_view decimalSeparator = ".");

// A rate: the program's number texts, exact. Nothing when not a number.
// (That it lies above −1 is the caller's test.)
std::optional<Decimal> ReadRate(std::string_view text, std::string_view decimalSeparator = ".");
DecimalReading ReadRateWithFault(std::string_view text, std::string_view decimalSeparator = ".");

// Whether a rate lies above −1, as every rate of the cash-flow window must.
bool IsAboveMinusOne(const Decimal& rate);

// A count: a whole number from 1 to 9999, 1 for an empty (or blank) text.
std::optional<int> ReadCount(std::string_view text);

// The exact decimal in plain notation, without grouping or exponent:
// "-1000000", "0.0000003", "0".
std::string DecimalToText(const Decimal& value, std::string_view decimalSeparator = ".");

}  // namespace orvanta::core::cashflow
