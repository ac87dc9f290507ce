#pragma once

#include <string>
#include <string_view>

#include "core/exact/Exact.h"

namespace orvanta::core::cashflow {

// The shown digits: amounts to 10 significant digits; rates, periods and the
// index to 7, as the other windows show theirs.
inline constexpr int kAmountDigits = 10;
inline constexpr int kRateDigits = 7;

// A correctly rounded decimal in the program's result notation for `digits`
// significant digits, as SingleToText writes 7: plain form, or one digit, the
// separator, the rest without trailing zeros and "E+07" / "E-05" where %G would
// switch (a decade below −4, or of `digits` or more). Zero is "0".
std::string DecimalResultText(const exact::DecimalResult& value, int digits,
                              std::string_view decimalSeparator = ".");

}  // namespace orvanta::core::cashflow
