#pragma once

#include "core/CalcState.h"

namespace orvanta::core {

// The sign of a rate case's relation at the rate m, from its closed forms at
// 4096 bits and none of the solver's arithmetic: the periodic series' value
// minus the known value, or P (1 + i)^n - S. 0 where the value is too small
// to tell from zero. For m away from 0 and h (a midpoint between floats is).
int RelationSignAt(const CalcState& state, double m);

}  // namespace orvanta::core
