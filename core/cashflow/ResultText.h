#pragma once

#include <string>
#include <string_view>

#include "core/exact/Exact.h"

namespace orvanta::core::cashflow {

// A correctly rounded decimal in the program's result notation for `digits`
// significant digits, as SingleToText writes 7: plain form, or one digit, the
// separator, the rest without trailing zeros and "E+07" / "E-05" where %G would
// switch (a decade below −4, or of `digits` or more). Zero is "0".
std::string DecimalResultText(const exact::DecimalResult& value, int digits,
                              std::string_view decimalSeparator = ".");

}  // namespace orvanta::core::cashflow
