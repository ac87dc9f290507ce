#pragma once

// The working precisions that every exact decision climbs, and what the
// rounding functions share: the first step, the doubling, the bound beyond
// which nothing is claimed.

#include "core/exact/Exact.h"

namespace orvanta::core::exact {

// Float inputs cancel in the closed forms to at most some 470 bits, and the
// powers of the rate's relation need their exponent's bits on top: 8192 bits
// leaves room for both.
inline constexpr slong kFirstPrecision = 64;
inline constexpr slong kLastPrecision = 8192;

inline constexpr slong NextPrecision(slong precision) { return 2 * precision; }

// The least working precision at least `bits`, on the ladder.
inline constexpr slong PrecisionAtLeast(slong bits)
{
    slong p = kFirstPrecision;
    while (p < bits && p < kLastPrecision) p = NextPrecision(p);
    return p;
}

// The exact value of a double, for the exact comparisons.
void SetRational(fmpq_t out, double x);

// The sign of (quantity − q) from a ball of it: nothing where the ball holds q.
std::optional<int> SignAgainst(const arb_t ball, const fmpq_t q, slong precision);

}  // namespace orvanta::core::exact
