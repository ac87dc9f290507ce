#pragma once

#include <optional>

#include "core/CalcState.h"
#include "core/Formula.h"

namespace orvanta::core {

// The exact value of the formula over the stored inputs, rounded to the nearest
// single-precision value (ties to even); nothing when that value does not exist
// or lies beyond the single-precision range. Slow: for what double evaluation
// cannot vouch for.
std::optional<float> ExactSingle(const Formula& formula, const CalcState& state);

// The same with the reason when there is no value: none exists (a zero divisor,
// a logarithm of a number not positive, a result beyond the single-precision
// range), or the evaluation could not settle it within its precision bound.
enum class ExactKind { Value, NoValue, Unsettled };
struct ExactOutcome {
    ExactKind kind;
    float value;  // for Value: the rounded exact value, a zero with its sign
};
ExactOutcome ExactSingleOutcome(const Formula& formula, const CalcState& state);

}  // namespace orvanta::core
