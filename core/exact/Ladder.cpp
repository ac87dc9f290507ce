#include "core/exact/Ladder.h"

namespace orvanta::core::exact {

void SetRational(fmpq_t out, double x)
{
    Ball b;
    arb_set_d(b, x);  // exact: a double is a binary fraction
    arf_get_fmpq(out, arb_midref(b.get()));
}

std::optional<int> SignAgainst(const arb_t ball, const fmpq_t q, slong precision)
{
    Ball d;
    arb_set_fmpq(d, q, precision);
    arb_sub(d, ball, d, precision);
    if (arb_is_positive(d)) return 1;
    if (arb_is_negative(d)) return -1;
    if (arb_is_zero(d)) return 0;
    return std::nullopt;
}

}  // namespace orvanta::core::exact
