#include "tests/reference/RateCheck.h"

#include <mpfr.h>

#include <cmath>

namespace orvanta::core {
namespace {

struct Inputs {
    SeriesKind cat;
    PayTiming pay;
    KnownPair known;
    float P, X, S, n, h;
};

struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, 4096); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

// P and S known: the sign of P y^n - S, or 0 when it is nothing against the
// size of the terms.
int SignOfGrowthLessS(const Inputs& in, const Big& yn)
{
    Big f, t, size;
    mpfr_mul_d(f.v, yn.v, in.P, MPFR_RNDN);
    mpfr_sub_d(f.v, f.v, in.S, MPFR_RNDN);
    mpfr_abs(t.v, f.v, MPFR_RNDN);
    mpfr_mul_2si(size.v, yn.v, -4000, MPFR_RNDN);
    mpfr_mul_d(size.v, size.v, in.P, MPFR_RNDN);
    if (mpfr_cmp(t.v, size.v) <= 0 &&
        mpfr_cmp_d(t.v, std::ldexp(static_cast<double>(in.S), -4000)) <= 0)
        return 0;
    return mpfr_sgn(f.v);
}

// 等差 from w = y^-n or y^n: (1 - y^-n) / (y - 1), (y^n - 1) / (y - 1).
void EqualSeriesFactor(Big& f, const Big& w, double m, bool present)
{
    mpfr_sub_ui(f.v, w.v, 1, MPFR_RNDN);
    if (present) mpfr_neg(f.v, f.v, MPFR_RNDN);
    mpfr_div_d(f.v, f.v, m, MPFR_RNDN);
}

// 定差: ((1 - y^-n) / (y - 1) - n y^-n) / (y - 1), ((y^n - 1) / (y - 1) - n) / (y - 1).
void GradientSeriesFactor(Big& f, const Big& w, const Big& n, double m, bool present)
{
    EqualSeriesFactor(f, w, m, present);
    Big t;
    if (present)
        mpfr_mul(t.v, n.v, w.v, MPFR_RNDN);
    else
        mpfr_set(t.v, n.v, MPFR_RNDN);
    mpfr_sub(f.v, f.v, t.v, MPFR_RNDN);
    mpfr_div_d(f.v, f.v, m, MPFR_RNDN);
}

// 等比: (a^n - y^n) / ((a - y) y^n), (a^n - y^n) / (a - y), as big^n (1 - (small /
// big)^n) with the sign of big - small arranged, so that a huge n does not overflow.
void GeometricSeriesFactor(Big& f, const Inputs& in, const Big& y, const Big& yn, const Big& n,
                           bool present)
{
    Big a, an, ratio, t;
    mpfr_set_d(a.v, in.h, MPFR_RNDN);
    mpfr_add_ui(a.v, a.v, 1, MPFR_RNDN);
    const bool aLarger = mpfr_cmpabs(a.v, y.v) > 0;
    if (aLarger)
        mpfr_div(ratio.v, y.v, a.v, MPFR_RNDN);
    else
        mpfr_div(ratio.v, a.v, y.v, MPFR_RNDN);
    mpfr_pow(f.v, ratio.v, n.v, MPFR_RNDN);
    mpfr_ui_sub(f.v, 1, f.v, MPFR_RNDN);
    if (!aLarger) mpfr_neg(f.v, f.v, MPFR_RNDN);
    if (aLarger) {
        mpfr_pow(an.v, a.v, n.v, MPFR_RNDN);
        if (present) {  // (a / y)^n
            mpfr_div(ratio.v, a.v, y.v, MPFR_RNDN);
            mpfr_pow(an.v, ratio.v, n.v, MPFR_RNDN);
        }
        mpfr_mul(f.v, f.v, an.v, MPFR_RNDN);
    } else if (!present) {
        mpfr_mul(f.v, f.v, yn.v, MPFR_RNDN);
    }
    mpfr_sub(t.v, a.v, y.v, MPFR_RNDN);
    mpfr_div(f.v, f.v, t.v, MPFR_RNDN);
}

// The sign of f X - known (f X y at the beginning), 0 when it is nothing against
// the terms: cancellation near the zero divisors costs some bits; what is left
// is far below.
int SignOfSeriesLessKnown(Big& f, const Inputs& in, const Big& y)
{
    if (in.pay == PayTiming::Beg) mpfr_mul(f.v, f.v, y.v, MPFR_RNDN);
    mpfr_mul_d(f.v, f.v, in.X, MPFR_RNDN);
    Big t, gap;
    mpfr_abs(t.v, f.v, MPFR_RNDN);
    const double known = in.known == KnownPair::PM ? in.P : in.S;
    mpfr_sub_d(f.v, f.v, known, MPFR_RNDN);
    mpfr_add_d(t.v, t.v, std::fabs(known), MPFR_RNDN);
    mpfr_mul_2si(t.v, t.v, -3000, MPFR_RNDN);
    mpfr_abs(gap.v, f.v, MPFR_RNDN);
    if (mpfr_cmp(gap.v, t.v) <= 0) return 0;
    return mpfr_sgn(f.v);
}

}  // namespace

int RelationSignAt(const CalcState& state, double m)
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    const Inputs in{
        state.RCat, state.RPay, state.RKnown, state.P, state.Value(PeriodicQuantity(state.RCat)),
        state.S,    state.n,    state.h};
    Big y, yn, n;
    mpfr_set_d(y.v, m, MPFR_RNDN);
    mpfr_add_ui(y.v, y.v, 1, MPFR_RNDN);
    mpfr_set_d(n.v, in.n, MPFR_RNDN);
    mpfr_pow(yn.v, y.v, n.v, MPFR_RNDN);
    if (in.known == KnownPair::PS) return SignOfGrowthLessS(in, yn);
    // The present value through y^-n, the future value through y^n.
    const bool present = in.known == KnownPair::PM;
    Big w, t, f;
    if (present)
        mpfr_neg(t.v, n.v, MPFR_RNDN);
    else
        mpfr_set(t.v, n.v, MPFR_RNDN);
    mpfr_pow(w.v, y.v, t.v, MPFR_RNDN);  // y^-n or y^n
    switch (in.cat) {
        case SeriesKind::Equ: EqualSeriesFactor(f, w, m, present); break;
        case SeriesKind::Def: GradientSeriesFactor(f, w, n, m, present); break;
        case SeriesKind::Rat: GeometricSeriesFactor(f, in, y, yn, n, present); break;
    }
    return SignOfSeriesLessKnown(f, in, y);
}

}  // namespace orvanta::core
