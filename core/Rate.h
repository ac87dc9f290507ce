#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/CalcState.h"
#include "core/Calculate.h"

namespace orvanta::core {

// What the rate case's relation admits on i > -1 for the stored values.
enum class RateStatus {
    One,        // exactly one rate; RateRoots::i is it, rounded to single precision
    None,       // no rate, or one that rounds to -1 or beyond the single-precision range
    NotUnique,  // more than one rate, or every rate
    Undecided,  // the signs could not be proven within the precision bound: claim nothing
};

struct RateRoots {
    RateRoots() = default;
    RateRoots(RateStatus s, float rate = 0) : status(s), i(rate) {}

    RateStatus status = RateStatus::None;
    float i = 0;  // only for One
    // For NotUnique: every rate, ascending, each rounded as a shown rate is,
    // when there are finitely many and each could be rounded; else empty.
    std::vector<float> rates;
    bool every = false;  // NotUnique because every rate fits
};

// The rates i > -1 at which the relation of the case (RCat, RPay, RKnown) holds
// exactly on the stored P, periodic value of RCat, S, n and h. No starting
// guess: with y = 1 + i the relation, its denominators cleared, is a sum of at
// most five terms c * y^e; Descartes' rule of signs bounds its roots, and the
// one root is rounded by proving the sign change across the two midpoints
// beside the float it rounds to (an exact zero there rounds to even).
RateRoots SolveRate(const CalcState& state);

// The relation's value at i in double, computed through its cleared form and
// divided by what clearing multiplied it with: the relation's formula minus
// the known value, wherever both exist. For tests of the clearing against the
// formula table.
double ClearedRelation(const CalcState& state, double i);

// The box for NotUnique: kNotUniqueMessage, then on a second line the rates
// that fit, each shown as the rate field shows it ("当てはまる利率は a と b
// です。", three or more as "a、b と c"), or kEveryRateLine; the first line
// alone where the rates are not known.
std::string NotUniqueMessage(const RateRoots& roots, std::string_view decimalSeparator = ".");

// The rate window's 計　算 after its fields are stored: on one rate, stores i
// and the third value of the case (from the stored i, as Calculate computes
// it) and writes RateI and the third value's field. Where the third value has
// none, the rate is still stored and written, the third field is cleared and
// the note names the value (RateOnly). Otherwise stores nothing, clears both
// fields and reports kNoValueMessage (NoValue) or NotUniqueMessage (NotUnique).
CalcOutcome CalculateRate(CalcState& state, CalcTarget& target,
                          std::string_view decimalSeparator = ".");

}  // namespace orvanta::core
