#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::core {

// Conversions between a field's text (UTF-8) and a single-precision number.
// The decimal separator is the user's locale's; all three use the same one.

// True when the text denotes a number within the single-precision range.
// Accepted beyond plain "-12.5": blanks around the number (ASCII and U+3000),
// a leading plus sign, ".5" and "5.", an exponent (e/E, optional sign, digits),
// the full-width digits, signs, point, comma and Ｅ of a Japanese input method,
// and, where the decimal separator is the point, commas that group the integer
// part in threes ("1,000", "-12,345.5"), as a formatted spreadsheet cell
// brings them; any other comma is refused, and the value is that of the text
// without its commas.
bool IsNumericText(std::string_view text, std::string_view decimalSeparator = ".");

// The value of a text that IsNumericText accepted, correctly rounded to single
// precision (no detour through double). Returns 0 for a refused text.
float TextToSingle(std::string_view text, std::string_view decimalSeparator = ".");

// The display text: 7 significant digits, plain form or "1.234568E+07" / "1E-05"
// where printf's %G switches; a negative zero shows as "0".
std::string SingleToText(float value, std::string_view decimalSeparator = ".");

// The exact value of a number text, read by the same rules and never rounded: its sign, its
// significant digits (no leading or trailing zeros; empty for a zero) and the decimal exponent
// of the last of them, value = ±digits · 10^exponent. Any magnitude; nothing when not a number.
struct ExactDecimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};
std::optional<ExactDecimal> ReadExactDecimal(std::string_view text,
                                             std::string_view decimalSeparator = ".");

// The text as the readers see it: full-width forms and blanks of every kind in ASCII, the
// blanks around it removed; other characters unchanged. Nothing for malformed UTF-8.
std::optional<std::string> FoldNumberText(std::string_view text);

}  // namespace orvanta::core
