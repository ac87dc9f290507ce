#pragma once

#include "core/CalcState.h"

namespace orvanta::test {

// A value conversion with its selectors, inputs and given value; everything
// else keeps its start-up default.
inline core::CalcState ValueState(core::SeriesKind cat, core::PayTiming pay, core::BaseValue val,
                                  float given, float i, float n, float h)
{
    core::CalcState state;
    state.Cat = cat;
    state.PayV = pay;
    state.Val = val;
    state.i = i;
    state.n = n;
    state.h = h;
    if (val == core::BaseValue::P) state.P = given;
    if (val == core::BaseValue::M) state.Periodic() = given;
    if (val == core::BaseValue::S) state.S = given;
    return state;
}

}  // namespace orvanta::test
