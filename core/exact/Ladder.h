#pragma once

// The working precisions that every exact decision climbs (the first step,
// the doubling, the bound beyond which nothing is claimed), and the ball
// operations that the formulas' and the rate's exact evaluations share.

#include <cfloat>

#include "core/exact/Exact.h"

namespace orvanta::core::exact {

// Float inputs cancel in the closed forms to at most some 470 bits, and the
// powers of the rate's relation need their exponent's bits on top: 8192 bits
// leaves room for both.
inline constexpr slong kFirstPrecision = 64;
inline constexpr slong kLastPrecision = 8192;

inline constexpr slong NextPrecision(slong precision) { return 2 * precision; }

// FLT_MAX + half its ulp: from here on a value rounds to 2^128, beyond the
// single-precision range.
inline constexpr double kSingleLimit = static_cast<double>(FLT_MAX) + 0x1p103;

// Ball operations that keep exact operands exact where the exact result has
// at most kExactBits more bits than the working precision (a sum or product of
// floats always does), so that a value that is exactly known stays a point.
inline constexpr slong kExactBits = 4096;
void Add(arb_t r, const arb_t a, const arb_t b, slong precision);
void Sub(arb_t r, const arb_t a, const arb_t b, slong precision);
void Mul(arb_t r, const arb_t a, const arb_t b, slong precision);

// x^y for a ball x proven positive: exact where x and y are points and y a small
// whole number with an exact power; else e^(y log x), y log x with as many more
// bits as its integer part has, so that the power keeps the working precision.
// An indeterminate ball where the exponent is too large to work with.
void PowPositive(arb_t r, const arb_t x, const arb_t y, slong precision);

// The exact value of a double, for the exact comparisons.
void SetRational(fmpq_t out, double x);

}  // namespace orvanta::core::exact
