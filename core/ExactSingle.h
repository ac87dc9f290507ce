#pragma once

#include <optional>

#include "core/CalcState.h"
#include "core/Formula.h"

namespace orvanta::core {

// The exact value of the formula over the stored inputs, rounded to the nearest
// single-precision value; nothing when that value does not exist or lies beyond
// the single-precision range. Slow: for what double evaluation cannot vouch for.
std::optional<float> ExactSingle(const Formula& formula, const CalcState& state);

}  // namespace orvanta::core
