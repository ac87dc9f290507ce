#pragma once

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

}  // namespace orvanta::core
