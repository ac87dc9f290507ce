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

// The one midpoint n − 1/2 (in units of 10^scale) lies in the ball: only the
// exact side can place it, a tie going to the even neighbour. False when it
// cannot yet be asked or does not answer.
bool PlaceMidpoint(fmpz_t n, slong scale, slong precision, const ExactCompare& exact)
{
    if (!exact || precision < kExactFrom) {
        return false;
    }
    Rational half;
    HalfPoint(half, n, scale);
    const std::optional<int> sign = exact(half);
    if (!sign) {
        return false;
    }
    if (*sign < 0 || (*sign == 0 && fmpz_is_odd(n))) {
        fmpz_sub_ui(n, n, 1);  // below it, or a tie to the even neighbour
    }
    return true;
}

// The integer nearest to every value in the ball s, when the ball allows it:
// the integers nearest to its ends, floor(end + 1/2), agree; or it is exactly a
// half-integer; or the exact side places the one midpoint inside it.
bool NearestInteger(fmpz_t n, const arb_t s, slong scale, slong precision,
                    const ExactCompare& exact)
{
    const slong prec = precision + 64;
    Integer lo, gap;
    Arf end, half;
    arf_set_d(half, 0.5);
    arb_get_lbound_arf(end, s, prec);
    arf_add(end, end, half, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_get_fmpz(lo, end, ARF_RND_FLOOR);
    const bool loOnHalf = arf_is_int(end);  // the lower end is itself a midpoint
    arb_get_ubound_arf(end, s, prec);
    arf_add(end, end, half, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_get_fmpz(n, end, ARF_RND_FLOOR);
    fmpz_sub(gap, n, lo);
    if (!arb_is_finite(s)) {
        return false;  // not settled at this precision
    }
    if (fmpz_is_zero(gap) && !loOnHalf) {
        return true;
    }
    if (fmpz_is_zero(gap) && arb_is_exact(s)) {
        // An exact half-integer: the tie is known without asking.
        if (fmpz_is_odd(n)) {
            fmpz_sub_ui(n, n, 1);
        }
        return true;
    }
    if (fmpz_is_zero(gap) || (fmpz_is_one(gap) && !loOnHalf)) {
        return PlaceMidpoint(n, scale, precision, exact);
    }
    return false;
}

// The rounded n, in units of 10^scale, as the result when it has `digits`
// digits; else the decade to try next.
Step PlaceDigits(fmpz_t n, int digits, slong scale, DecimalResult& result)
{
    Integer a, bound;
    fmpz_abs(a, n);
    fmpz_set_ui(bound, 10);
    fmpz_pow_ui(bound, bound, static_cast<ulong>(digits - 1));
    if (fmpz_cmp(a, bound) < 0) {
        return Step::Lower;
    }
    fmpz_mul_ui(bound, bound, 10);
    const int above = fmpz_cmp(a, bound);
    if (above > 0) {
        return Step::Higher;
    }
    // Exactly 10^digits: a one and zeros in the next decade.
    if (above == 0) {
        fmpz_divexact_ui(n, n, 10);
    }
    fmpz_set(result.mantissa, n);
    result.exponent = above == 0 ? scale + 1 : scale;
    result.kind = Decided::Value;
    return Step::Done;
}

// Rounds x · 10^(digits−1−decade) to an integer when the ball allows it.
Step RoundAtDecade(const arb_t x, int digits, slong decade, slong precision,
                   const ExactCompare& exact, DecimalResult& result)
{
    const slong scale = decade - digits + 1;  // the unit of the last digit is 10^scale
    Ball s, p;
    PowerOfTen(p, -scale, precision + 64);
    arb_mul(s, x, p, precision + 64);
    Integer n;
    if (!NearestInteger(n, s, scale, precision, exact)) {
        return Step::MoreBits;
    }
    return PlaceDigits(n, digits, scale, result);
}

// Zero exactly: the ball is the point 0, or it holds 0 and the exact side
// says so.
bool ProvenZero(const arb_t x, slong precision, const ExactCompare& exact)
{
    if (arb_is_zero(x)) {
        return true;
    }
    if (!exact || precision < kExactFrom) {
        return false;
    }
    Rational zero;
    const std::optional<int> sign = exact(zero);
    return sign && *sign == 0;
}

// x rounded near its estimated decade; the estimate is off by at most a few
// decades and each step moves one way only. False when more bits are needed.
bool RoundNearDecade(const arb_t x, int digits, slong precision, const ExactCompare& exact,
                     DecimalResult& result)
{
    slong decade = DecadeEstimate(x);
    for (int tries = 0; tries < 8; ++tries) {
        const Step step = RoundAtDecade(x, digits, decade, precision, exact, result);
        if (step == Step::Done) {
            return true;
        }
        if (step == Step::MoreBits) {
            return false;
        }
        decade += step == Step::Lower ? -1 : 1;
    }
    return false;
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
        if (arb_contains_zero(x)) {
            if (ProvenZero(x, precision, exact)) {
                result.kind = Decided::Value;
                fmpz_zero(result.mantissa);
                result.exponent = 0;
                return result;
            }
            continue;
        }
        if (RoundNearDecade(x, digits, precision, exact, result)) {
            return result;
        }
    }
    result.kind = Decided::Unsettled;
    return result;
}

}  // namespace orvanta::core::exact
