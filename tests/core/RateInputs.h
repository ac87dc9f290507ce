#pragma once

#include "core/CalcState.h"

namespace orvanta::core::test {

// A rate case and its inputs as a table row gives them; X is the periodic
// value of the kind.
struct RateInputs {
    SeriesKind cat = SeriesKind::Equ;
    PayTiming pay = PayTiming::End;
    KnownPair known = KnownPair::PM;
    float P = 0, X = 0, S = 0, n = 0, h = 0;
};

inline CalcState StateOf(const RateInputs& in)
{
    CalcState s;
    s.RCat = in.cat;
    s.RPay = in.pay;
    s.RKnown = in.known;
    s.P = in.P;
    s.S = in.S;
    s.Ref(PeriodicQuantity(in.cat)) = in.X;
    s.n = in.n;
    s.h = in.h;
    return s;
}

}  // namespace orvanta::core::test
