#pragma once

#include <span>
#include <string_view>

#include "core/CalcState.h"

namespace orvanta::core {

// One row per case of a value conversion: the two steps as formula texts, in
// the order Calculate applies them. The same texts are the formula lines of the
// help. The limit forms hold where the closed forms divide by zero (a rate of
// zero; 等比 with h equal to i) and are not shown in the help.
struct ValueCase {
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    std::string_view step[2];
    std::string_view limit[2];
};

std::span<const ValueCase> ValueCases();
const ValueCase& FindValueCase(SeriesKind cat, PayTiming pay, BaseValue val);

// The payback period, per payment timing, and its zero-rate limit.
std::string_view PaybackFormula(PayTiming pay);
std::string_view PaybackLimitFormula();

}  // namespace orvanta::core
