#include "core/exact/Ladder.h"

#include <algorithm>

namespace orvanta::core::exact {
namespace {

// The precision at which the sum of two points is exact, where it is cheap.
slong SumPrecision(const arb_t a, const arb_t b, slong precision)
{
    if (!arb_is_exact(a) || !arb_is_exact(b)) return precision;
    slong top = 0, bottom = 0;
    bool any = false;
    for (const arb_struct* x : {a, b}) {
        const arf_struct* m = arb_midref(x);
        if (arf_is_zero(m)) continue;
        if (!arf_is_finite(m)) return precision;
        const slong t = arf_abs_bound_lt_2exp_si(m);
        if (t > (slong{1} << 40) || t < -(slong{1} << 40)) return precision;  // no exact sum
        const slong u = t - static_cast<slong>(arf_bits(m));
        top = any ? std::max(top, t) : t;
        bottom = any ? std::min(bottom, u) : u;
        any = true;
    }
    if (!any) return precision;
    const slong needed = top - bottom + 2;
    return needed <= precision ? precision : needed <= precision + kExactBits ? needed : precision;
}

}  // namespace

void Add(arb_t r, const arb_t a, const arb_t b, slong precision)
{
    arb_add(r, a, b, SumPrecision(a, b, precision));
}

void Sub(arb_t r, const arb_t a, const arb_t b, slong precision)
{
    arb_sub(r, a, b, SumPrecision(a, b, precision));
}

void Mul(arb_t r, const arb_t a, const arb_t b, slong precision)
{
    slong p = precision;
    if (arb_is_exact(a) && arb_is_exact(b)) {
        const slong needed = arb_bits(a) + arb_bits(b);
        if (needed > p && needed <= p + kExactBits) p = needed;
    }
    arb_mul(r, a, b, p);
}

void PowPositive(arb_t r, const arb_t x, const arb_t y, slong precision)
{
    if (arb_is_zero(y) || arb_is_one(x)) {
        arb_one(r);
        return;
    }
    if (!arb_is_finite(x) || !arb_is_finite(y)) {
        arb_indeterminate(r);
        return;
    }
    if (arb_is_exact(x) && arb_is_int(y) && arf_cmpabs_2exp_si(arb_midref(y), 20) < 0) {
        Integer k;
        arf_get_fmpz(k, arb_midref(y), ARF_RND_DOWN);  // exact: a whole number
        const slong bits = arb_bits(x) * static_cast<slong>(fmpz_bits(k));
        if (fmpz_sgn(k) > 0 && bits <= precision + kExactBits) {
            arb_pow_fmpz(r, x, k, std::max(precision, bits + 2));
            return;
        }
    }
    // A bound on the bits of y log x above the point: log2 |y| plus log2 |log x|,
    // the latter below log2 of x's binary order.
    const arf_struct* xm = arb_midref(x);
    // Both clamped far beyond any working precision: the bound below refuses them.
    constexpr slong kFar = slong{1} << 40;
    const slong order =
        arf_is_zero(xm) ? 0 : std::min(kFar, std::abs(arf_abs_bound_lt_2exp_si(xm)));
    slong logBits = 1;
    while ((slong{1} << logBits) < order + 2 && logBits < 62) ++logBits;
    const slong yBits = arf_is_zero(arb_midref(y))
                            ? 0
                            : std::clamp(arf_abs_bound_lt_2exp_si(arb_midref(y)), -kFar, kFar);
    const slong extra = std::max<slong>(0, yBits + logBits) + 16;
    if (extra > 4 * kLastPrecision) {
        arb_indeterminate(r);
        return;
    }
    const slong wide = precision + extra;
    Ball t;
    // Near 1, log1p of the exact difference keeps the bits that 1 + t rounds away.
    if (arb_is_exact(x) && arf_cmp_si(xm, 2) <= 0 && arf_cmp_2exp_si(xm, -1) >= 0) {
        Ball one;
        arb_one(one);
        Sub(t, x, one, wide);
        arb_log1p(t, t, wide);
    } else {
        arb_log(t, x, wide);
    }
    arb_mul(t, t, y, wide);
    arb_exp(r, t, precision + 16);
}

void SetRational(fmpq_t out, double x)
{
    Ball b;
    arb_set_d(b, x);  // exact: a double is a binary fraction
    arf_get_fmpq(out, arb_midref(b.get()));
}

}  // namespace orvanta::core::exact
