// Correct rounding to d significant decimal digits: balls of rising precision
// until every value in the ball rounds alike; a ball that keeps holding the
// one midpoint between two candidates is a possible tie, which only the exact
// comparison can decide.
#include "core/exact/Exact.h"
#include "core/exact/Ladder.h"

namespace orvanta::core::exact {

namespace {

// The cash flows' quantities (powers and roots over up to 9,999 periods) may
// need more bits than the floats' formulas: the decimal rounding climbs the
// same ladder further.
constexpr slong kLastDecimalPrecision = 1 << 16;
// Below this the ball is usually still settling; asking the exact side earlier
// would pay for an exact evaluation that a few more bits make needless.
constexpr slong kExactFrom = 128;

// 10^e as a ball (exact for e ≥ 0 while it fits the precision).
void PowerOfTen(arb_t out, slong e, slong precision)
{
    arb_set_ui(out, 10);
    if (e >= 0) {
        arb_pow_ui(out, out, static_cast<ulong>(e), precision);
    } else {
        arb_pow_ui(out, out, static_cast<ulong>(-e), precision);
        arb_inv(out, out, precision);
    }
}

// The midpoint below n in units of 10^scale, (n − 1/2) · 10^scale, as a rational.
void HalfPoint(fmpq_t out, const fmpz_t n, slong scale)
{
    fmpz_t num, den, ten;
    fmpz_init(num), fmpz_init(den), fmpz_init(ten);
    fmpz_mul_ui(num, n, 2);
    fmpz_sub_ui(num, num, 1);
    fmpz_set_ui(den, 2);
    fmpz_set_ui(ten, 10);
    fmpz_t p;
    fmpz_init(p);
    fmpz_pow_ui(p, ten, static_cast<ulong>(scale >= 0 ? scale : -scale));
    if (scale >= 0) {
        fmpz_mul(num, num, p);
    } else {
        fmpz_mul(den, den, p);
    }
    fmpq_set_fmpz_frac(out, num, den);
    fmpz_clear(p), fmpz_clear(num), fmpz_clear(den), fmpz_clear(ten);
}

// An estimate of floor(log10 |x|) for a ball away from zero; the caller
// corrects it by one either way.
slong DecadeEstimate(const arb_t x)
{
    const slong e2 = arf_abs_bound_lt_2exp_si(arb_midref(x));  // |mid| < 2^e2
    // log10(2) rounded down keeps the estimate within one decade.
    return static_cast<slong>((static_cast<double>(e2) - 1.0) * 0.30102999566398120) - 1;
}

enum class Step { Done, MoreBits, Lower, Higher };

// Rounds x · 10^(digits−1−decade) to an integer when the ball allows it.
Step RoundAtDecade(const arb_t x, int digits, slong decade, slong precision,
                   const ExactCompare& exact, DecimalResult& result)
{
    const slong scale = decade - digits + 1;  // the unit of the last digit is 10^scale
    arb_t s, p;
    arb_init(s), arb_init(p);
    PowerOfTen(p, -scale, precision + 64);
    arb_mul(s, x, p, precision + 64);

    fmpz_t lo, hi, bound;
    fmpz_init(lo), fmpz_init(hi), fmpz_init(bound);
    Step step = Step::MoreBits;
    // The integers nearest to the ends: floor(end + 1/2).
    arf_t end;
    arf_init(end);
    arf_t half;
    arf_init(half);
    arf_set_d(half, 0.5);
    arb_get_lbound_arf(end, s, precision + 64);
    arf_add(end, end, half, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_get_fmpz(lo, end, ARF_RND_FLOOR);
    const bool loOnHalf = arf_is_int(end);  // the lower end is itself a midpoint
    arb_get_ubound_arf(end, s, precision + 64);
    arf_add(end, end, half, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_clear(half);
    arf_get_fmpz(hi, end, ARF_RND_FLOOR);

    bool decided = false;
    fmpz_t gap;
    fmpz_init(gap);
    fmpz_sub(gap, hi, lo);
    if (!arb_is_finite(s)) {
        // not settled at this precision
    } else if (fmpz_is_zero(gap) && !loOnHalf) {
        decided = true;
    } else if (fmpz_is_zero(gap) && arb_is_exact(s)) {
        // An exact half-integer: the tie is known without asking.
        decided = true;
        if (fmpz_is_odd(hi)) {
            fmpz_sub_ui(hi, hi, 1);
        }
    } else if (fmpz_is_zero(gap) || (fmpz_is_one(gap) && !loOnHalf)) {
        // One midpoint, hi − 1/2, in the ball: only the exact side can place it.
        if (exact && precision >= kExactFrom) {
            fmpq_t half;
            fmpq_init(half);
            HalfPoint(half, hi, scale);
            const std::optional<int> sign = exact(half);
            fmpq_clear(half);
            if (sign) {
                decided = true;
                if (*sign < 0 || (*sign == 0 && fmpz_is_odd(hi))) {
                    fmpz_sub_ui(hi, hi, 1);  // below it, or a tie to the even neighbour
                }
            }
        }
    }
    fmpz_clear(gap);
    if (decided) {
        fmpz_t a;
        fmpz_init(a);
        fmpz_abs(a, hi);
        fmpz_set_ui(bound, 10);
        fmpz_pow_ui(bound, bound, static_cast<ulong>(digits - 1));
        if (fmpz_cmp(a, bound) < 0) {
            step = Step::Lower;
        } else {
            fmpz_mul_ui(bound, bound, 10);
            const int above = fmpz_cmp(a, bound);
            if (above > 0) {
                step = Step::Higher;
            } else {
                // Exactly 10^digits: a one and zeros in the next decade.
                if (above == 0) {
                    fmpz_divexact_ui(hi, hi, 10);
                }
                fmpz_set(result.mantissa, hi);
                result.exponent = above == 0 ? scale + 1 : scale;
                result.kind = Decided::Value;
                step = Step::Done;
            }
        }
        fmpz_clear(a);
    }
    arf_clear(end);
    fmpz_clear(lo), fmpz_clear(hi), fmpz_clear(bound);
    arb_clear(s), arb_clear(p);
    return step;
}

}  // namespace

DecimalResult RoundToDecimal(const BallFunction& quantity, int digits, const ExactCompare& exact)
{
    DecimalResult result;
    if (digits < 1) {
        return result;
    }
    Ball x;
    for (slong precision = kFirstPrecision; precision <= kLastDecimalPrecision;
         precision = NextPrecision(precision)) {
        if (!quantity(precision, x)) {
            result.kind = Decided::NoValue;
            return result;
        }
        if (!arb_is_finite(x)) {
            continue;
        }
        if (arb_is_zero(x)) {
            result.kind = Decided::Value;
            fmpz_zero(result.mantissa);
            result.exponent = 0;
            return result;
        }
        if (arb_contains_zero(x)) {
            if (exact && precision >= kExactFrom) {
                fmpq_t zero;
                fmpq_init(zero);
                const std::optional<int> sign = exact(zero);
                fmpq_clear(zero);
                if (sign && *sign == 0) {
                    result.kind = Decided::Value;
                    fmpz_zero(result.mantissa);
                    result.exponent = 0;
                    return result;
                }
            }
            continue;
        }
        slong decade = DecadeEstimate(x);
        // The estimate is off by at most a few decades; each step moves one way only.
        for (int tries = 0; tries < 8; ++tries) {
            const Step step = RoundAtDecade(x, digits, decade, precision, exact, result);
            if (step == Step::Done) {
                return result;
            }
            if (step == Step::MoreBits) {
                break;
            }
            decade += step == Step::Lower ? -1 : 1;
        }
    }
    result.kind = Decided::Unsettled;
    return result;
}

}  // namespace orvanta::core::exact
