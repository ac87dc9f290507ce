#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/exact/Exact.h"
#include "core/exact/Ladder.h"

namespace orvanta::core::exact {
namespace {

// x rounded to single precision, ties to even, subnormals on the float grid
// (its last place 2^-149), an infinity from FLT_MAX + 2^103 on.
float ToSingle(const arf_t x)
{
    if (arf_is_nan(x)) return NAN;
    if (arf_is_zero(x)) return 0.0f;
    const float sign = arf_sgn(x) < 0 ? -1.0f : 1.0f;
    if (arf_is_inf(x) || arf_cmpabs_2exp_si(x, 128) >= 0) return sign * HUGE_VALF;
    // 2^-150 is the tie between 0 and the least subnormal: to the even 0.
    if (arf_cmpabs_2exp_si(x, -150) <= 0) return sign * 0.0f;
    const slong e = arf_abs_bound_lt_2exp_si(x);  // 2^(e-1) <= |x| < 2^e
    if (e <= -149) return sign * 0x1p-149f;       // above the tie 2^-150
    Arf r;
    arf_set_round(r, x, std::min<slong>(24, e + 149), ARF_RND_NEAR);
    const double d = arf_get_d(r, ARF_RND_DOWN);  // exact: 24 bits at most
    if (std::fabs(d) > static_cast<double>(FLT_MAX)) return sign * HUGE_VALF;
    return static_cast<float>(d);
}

bool EvenMantissa(float f) { return (std::bit_cast<std::uint32_t>(f) & 1u) == 0; }

// The boundary between two adjacent floats (or FLT_MAX and infinity).
double Midpoint(float lo, float hi)
{
    if (std::isinf(hi)) return kSingleLimit;
    if (std::isinf(lo)) return -kSingleLimit;
    return (static_cast<double>(lo) + static_cast<double>(hi)) / 2;
}

// The sign of a zero result: the ball's where it shows one, else the exact
// value's; q is the caller's scratch.
std::optional<float> SignedZero(const arb_t v, const ExactCompare& exact, fmpq_t q)
{
    if (arb_is_nonnegative(v)) return 0.0f;
    if (arb_is_nonpositive(v)) return -0.0f;
    if (!exact) return std::nullopt;
    fmpq_zero(q);
    const auto s = exact(q);
    if (!s) return std::nullopt;
    return *s < 0 ? -0.0f : 0.0f;
}

// Both ends of the ball round to a: the result, unless a zero's sign is still
// open.
std::optional<SingleResult> BothEndsRoundTo(float a, const arb_t v, const ExactCompare& exact,
                                            fmpq_t q)
{
    if (std::isinf(a)) return SingleResult{Decided::NoValue};
    if (a != 0) return SingleResult{Decided::Value, a};
    if (const auto z = SignedZero(v, exact, q)) return SingleResult{Decided::Value, *z};
    return std::nullopt;
}

// The float that the exact value's side s of the boundary between a and b
// picks: a below it, b above, the even one on it; a zero with its sign known.
std::optional<SingleResult> BesideBoundary(int s, float a, float b, const arb_t v,
                                           const ExactCompare& exact, fmpq_t q)
{
    const float r = s < 0 ? a : s > 0 ? b : EvenMantissa(a) ? a : b;
    if (std::isinf(r)) return SingleResult{Decided::NoValue};
    if (r != 0) return SingleResult{Decided::Value, r};
    // Beside ±2^-150: the value's own sign.
    if (s == 0)
        return SingleResult{Decided::Value, std::copysign(0.0f, static_cast<float>(Midpoint(a, b)))};
    if (const auto z = SignedZero(v, exact, q)) return SingleResult{Decided::Value, *z};
    return std::nullopt;
}

}  // namespace

SingleResult RoundToSingle(const BallFunction& quantity, const ExactCompare& exact,
                           slong lastPrecision)
{
    const slong last = lastPrecision > 0 ? std::min(lastPrecision, kLastPrecision) : kLastPrecision;
    Ball v;
    Arf lo, hi;
    Rational q;
    bool triedExact = false;
    for (slong p = kFirstPrecision; p <= last; p = NextPrecision(p)) {
        if (!quantity(p, v)) return {Decided::NoValue};
        if (!arb_is_finite(v)) continue;
        arb_get_lbound_arf(lo, v, p);
        arb_get_ubound_arf(hi, v, p);
        const float a = ToSingle(lo);
        const float b = ToSingle(hi);
        if (a == b) {
            if (const auto r = BothEndsRoundTo(a, v, exact, q)) return *r;
            continue;
        }
        if (std::nextafter(a, HUGE_VALF) != b || !exact) continue;
        // A wide ball across a boundary only needs more bits.
        if (arb_rel_accuracy_bits(v) < p - 48) continue;
        // One rounding boundary within a narrow ball: the exact value may lie
        // on it, which no ball shows.
        std::optional<int> s;
        if (!triedExact) {
            triedExact = true;
            SetRational(q, Midpoint(a, b));
            s = exact(q);
        }
        if (!s) {
            // No exact value: either within reach of the last precision, or
            // (beside the boundary by less than any precision) beyond every one.
            while (NextPrecision(p) < last) p = NextPrecision(p);
            continue;
        }
        if (const auto r = BesideBoundary(*s, a, b, v, exact, q)) return *r;
    }
    return {Decided::Unsettled};
}

}  // namespace orvanta::core::exact
