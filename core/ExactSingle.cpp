#include "core/ExactSingle.h"

#include <gmp.h>
#include <mpfr.h>

#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace orvanta::core {
namespace {

// Interval arithmetic on MPFR with an exponent of its own: a value lies in
// [lo, hi] * 2^e, e an integer of any size. Every operation rounds its lower
// end down and its upper end up, so the enclosure always holds the exact value.
// The separate exponent keeps powers such as (1 + i)^1E+20 apart from MPFR's
// exponent range, which is only 32 bits wide where long is.
enum class Status { Ok, Unknown, Undefined };

// The ends' own exponents stay within +-kScale (larger ones move into e), so
// that no product, quotient or alignment leaves a 32-bit exponent range.
constexpr mpfr_exp_t kScale = 1 << 16;
// Operands further apart than 2^kAlign: the smaller is only a widening.
constexpr long kAlign = 1 << 24;
constexpr mpfr_exp_t kNegligible = kScale + 2 - kAlign;

struct Interval {
    mpfr_t lo, hi;
    mpz_t e;
    int pow;  // the power cache entry this is a signed copy of, or -1
    int sign;
};

// log1p(t) and e^t by their series, where t is so small that a few terms
// reach the precision: MPFR's own functions first work out log 2 and pi to the
// precision asked, which a fresh process pays for in full on its first call.
// Each gives an enclosure [lo, hi] of the value at an end t of an interval,
// or false where t is not small enough.
class Series {
public:
    Series()
    {
        for (auto& t : m_t) mpfr_init2(t, 64);
    }
    ~Series()
    {
        for (auto& t : m_t) mpfr_clear(t);
    }
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    // log1p is increasing: the lower end from tlo, the upper from thi.
    bool Log1p(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr tlo, mpfr_srcptr thi)
    {
        return Sum(lo, tlo, false, -1) && Sum(hi, thi, false, +1);
    }
    bool Exp(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr tlo, mpfr_srcptr thi)
    {
        return Sum(lo, tlo, true, -1) && Sum(hi, thi, true, +1);
    }

private:
    static constexpr long kMaxTerms = 32;

    // The series' partial sum with K terms, at 8 more bits than the result,
    // moved outwards by a bound on its rounding and on the rest of the series:
    // with |t| < 2^e <= 2^-8, the terms fall by 2^e or more, their sum stays
    // below 2 (2 |t| for log1p), and the rest is below 2 |t|^(K+1).
    bool Sum(mpfr_ptr out, mpfr_srcptr t, bool exp, int side)
    {
        const mpfr_rnd_t rnd = side < 0 ? MPFR_RNDD : MPFR_RNDU;
        if (mpfr_zero_p(t)) {
            mpfr_set_ui(out, exp ? 1 : 0, rnd);
            return true;
        }
        if (!mpfr_regular_p(t)) return false;
        const mpfr_exp_t e = mpfr_get_exp(t);  // |t| < 2^e
        if (e > -8) return false;
        const mpfr_prec_t w = mpfr_get_prec(out) + 8;
        const long terms = (w + 4 + (-e) - 1) / (-e);
        if (terms > kMaxTerms) return false;
        for (auto& v : m_t) mpfr_set_prec(v, w);
        mpfr_t &sum = m_t[0], &power = m_t[1], &term = m_t[2], &bound = m_t[3];
        mpfr_set(power, t, MPFR_RNDN);
        mpfr_set_ui(sum, exp ? 1 : 0, MPFR_RNDN);
        for (long k = 1; k <= terms; ++k) {
            if (exp) {
                mpfr_div_ui(power, power, static_cast<unsigned long>(k > 1 ? k : 1), MPFR_RNDN);
                mpfr_add(sum, sum, power, MPFR_RNDN);  // t^k / k!
                mpfr_mul(power, power, t, MPFR_RNDN);
            } else {
                mpfr_div_ui(term, power, static_cast<unsigned long>(k), MPFR_RNDN);
                if (k % 2) mpfr_add(sum, sum, term, MPFR_RNDN);
                else mpfr_sub(sum, sum, term, MPFR_RNDN);
                mpfr_mul(power, power, t, MPFR_RNDN);
            }
        }
        // Rounding: at most 2k + 2 roundings of 2^-w reach each term and the
        // sum; (4K + 8) 2^-w of the sum's bound covers them. Rest: 2^(1 + e(K+1)).
        const mpfr_exp_t scale = exp ? 1 : e + 1;
        mpfr_set_ui_2exp(bound, static_cast<unsigned long>(4 * terms + 8), scale - w, MPFR_RNDU);
        mpfr_set_ui_2exp(term, 1, 1 + e * (terms + 1), MPFR_RNDU);
        mpfr_add(bound, bound, term, MPFR_RNDU);
        if (side < 0)
            mpfr_sub(out, sum, bound, rnd);
        else
            mpfr_add(out, sum, bound, rnd);
        return true;
    }

    std::array<mpfr_t, 4> m_t;
};

class Workspace {
public:
    // Stack slots and power entries are set up as they are first used: few
    // formulas need more than a third of them.
    explicit Workspace(mpfr_prec_t precision) : m_precision(precision)
    {
        for (auto& t : m_tmp) mpfr_init2(t, precision);
        for (auto& t : m_wide) mpfr_init2(t, precision);
        mpz_init(m_z);
    }
    ~Workspace()
    {
        for (std::size_t k = 0; k < m_stackReady; ++k) Clear(m_stack[k]);
        for (std::size_t k = 0; k <= m_cache.size(); ++k)
            if (k < m_cacheReady || (k == m_cache.size() && m_scratchReady))
                Clear(k < m_cache.size() ? m_cache[k] : m_scratch);
        for (auto& t : m_tmp) mpfr_clear(t);
        for (auto& t : m_wide) mpfr_clear(t);
        mpz_clear(m_z);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Status Run(const Formula& formula, const CalcState& state);
    const Interval& Result() const { return m_stack[0]; }

private:
    struct Cached {
        Interval base, exponent, power;
        mpfr_t logLo, logHi;  // log of the base, at logPrecision bits (0: none)
        mpfr_prec_t logPrecision;
    };

    void Init(Cached& x)
    {
        Init(x.base);
        Init(x.exponent);
        Init(x.power);
        mpfr_inits2(m_precision, x.logLo, x.logHi, nullptr);
        x.logPrecision = 0;
    }
    static void Clear(Cached& x)
    {
        Clear(x.base);
        Clear(x.exponent);
        Clear(x.power);
        mpfr_clears(x.logLo, x.logHi, nullptr);
    }
    Interval& Slot(std::size_t k)
    {
        if (k == m_stackReady) Init(m_stack[m_stackReady++]);
        return m_stack[k];
    }
    void Init(Interval& v)
    {
        mpfr_inits2(m_precision, v.lo, v.hi, nullptr);
        mpz_init(v.e);
        v.pow = -1;
        v.sign = 1;
    }
    static void Clear(Interval& v)
    {
        mpfr_clears(v.lo, v.hi, nullptr);
        mpz_clear(v.e);
    }
    static void Copy(Interval& to, const Interval& from)
    {
        mpfr_set(to.lo, from.lo, MPFR_RNDD);
        mpfr_set(to.hi, from.hi, MPFR_RNDU);
        mpz_set(to.e, from.e);
        to.pow = from.pow;
        to.sign = from.sign;
    }
    static bool Same(const Interval& a, const Interval& b)
    {
        return mpfr_equal_p(a.lo, b.lo) && mpfr_equal_p(a.hi, b.hi) && mpz_cmp(a.e, b.e) == 0;
    }
    static bool IsPoint(const Interval& a) { return mpfr_equal_p(a.lo, a.hi); }
    static bool IsZero(const Interval& a) { return mpfr_zero_p(a.lo) && mpfr_zero_p(a.hi); }
    static void SetPoint(Interval& v, double x)
    {
        mpfr_set_d(v.lo, x, MPFR_RNDD);  // floats and small integers: exact
        mpfr_set_d(v.hi, x, MPFR_RNDU);
        mpz_set_ui(v.e, 0);
        v.pow = -1;
    }
    static void Neg(Interval& a)
    {
        mpfr_swap(a.lo, a.hi);
        mpfr_neg(a.lo, a.lo, MPFR_RNDD);
        mpfr_neg(a.hi, a.hi, MPFR_RNDU);
        a.sign = -a.sign;
    }
    // Moves the ends' exponent into e once it grows beyond kScale.
    static void Normalize(Interval& a)
    {
        a.pow = -1;
        if (IsZero(a)) {
            mpz_set_ui(a.e, 0);
            return;
        }
        mpfr_exp_t x = 0;
        bool any = false;
        for (mpfr_srcptr end : {a.lo, a.hi}) {
            if (!mpfr_regular_p(end)) continue;
            const mpfr_exp_t ex = mpfr_get_exp(end);
            x = any ? std::max(x, ex) : ex;
            any = true;
        }
        if (!any || (x <= kScale && x >= -kScale)) return;
        mpfr_mul_2si(a.lo, a.lo, -x, MPFR_RNDD);
        mpfr_mul_2si(a.hi, a.hi, -x, MPFR_RNDU);
        if (x >= 0)
            mpz_add_ui(a.e, a.e, static_cast<unsigned long>(x));
        else
            mpz_sub_ui(a.e, a.e, static_cast<unsigned long>(-x));
    }
    // Rounded to nearest, a result and the sign of its error give both of its
    // directed roundings: the neighbour on the exact value's side is the other.
    static void Widen(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr r, int ternary)
    {
        mpfr_set(lo, r, MPFR_RNDD);
        mpfr_set(hi, r, MPFR_RNDU);
        if (ternary > 0) mpfr_nextbelow(lo);
        if (ternary < 0) mpfr_nextabove(hi);
    }
    // The corners of the box (one per point end), their least and greatest,
    // into lo and hi (which may be the first operand's ends).
    template <typename Op>
    void Corners(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr xlo, mpfr_srcptr xhi, mpfr_srcptr ylo,
                 mpfr_srcptr yhi, Op op, mpfr_t* tmp)
    {
        const mpfr_srcptr x[2] = {xlo, xhi};
        const mpfr_srcptr y[2] = {ylo, yhi};
        const int xs = mpfr_equal_p(xlo, xhi) ? 1 : 2;
        const int ys = mpfr_equal_p(ylo, yhi) ? 1 : 2;
        for (int j = 0; j < xs; ++j) {
            for (int k = 0; k < ys; ++k) {
                const int ternary = op(tmp[0], x[j], y[k], MPFR_RNDN);
                Widen(tmp[1], tmp[2], tmp[0], ternary);
                if (j == 0 && k == 0) {
                    mpfr_swap(tmp[3], tmp[1]);
                    mpfr_swap(tmp[4], tmp[2]);
                } else {
                    mpfr_min(tmp[3], tmp[3], tmp[1], MPFR_RNDN);
                    mpfr_max(tmp[4], tmp[4], tmp[2], MPFR_RNDN);
                }
            }
        }
        mpfr_set(lo, tmp[3], MPFR_RNDD);
        mpfr_set(hi, tmp[4], MPFR_RNDU);
    }
    static int MulEnd(mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr y, mpfr_rnd_t rnd)
    {
        // Zero times an unbounded end is still zero.
        if (!mpfr_zero_p(x) && !mpfr_zero_p(y)) return mpfr_mul(r, x, y, rnd);
        mpfr_set_zero(r, 1);
        return 0;
    }

    void AddSub(Interval& a, Interval& b, bool add);
    Status Mul(Interval& a, const Interval& b);
    Status Div(Interval& a, const Interval& b);
    Status Log(Interval& a);
    Status Pow(Interval& a, const Interval& b);
    void Power(std::size_t k);
    static Status Checked(const Interval& a)
    {
        return mpfr_nan_p(a.lo) || mpfr_nan_p(a.hi) ? Status::Unknown : Status::Ok;
    }

    mpfr_prec_t m_precision;
    std::array<Interval, Formula::kMaxStack> m_stack;
    std::array<Cached, 8> m_cache;
    Cached m_scratch;
    std::size_t m_stackReady = 0, m_cacheReady = 0;
    bool m_scratchReady = false;
    std::size_t m_cached = 0;
    std::array<mpfr_t, 5> m_tmp;
    std::array<mpfr_t, 9> m_wide;  // for the logarithms of powers, at more bits
    mpz_t m_z;
    Series m_series;
};

// Brings both operands to the larger exponent first; one whose magnitude is
// below 2^-kAlign of the other's scale only widens the other.
void Workspace::AddSub(Interval& a, Interval& b, bool add)
{
    // Two signed copies of one power cancel exactly, which no enclosure shows:
    // (1 + h)^n - (1 + i)^n with 1 + h = -(1 + i) and n even.
    if (a.pow >= 0 && a.pow == b.pow && (add ? a.sign != b.sign : a.sign == b.sign)) {
        SetPoint(a, 0);
        return;
    }
    if (!add) Neg(b);
    if (IsZero(b)) {
        Normalize(a);
        return;
    }
    if (IsZero(a)) {
        Copy(a, b);
        Normalize(a);
        return;
    }
    mpz_sub(m_z, a.e, b.e);
    Interval& small = mpz_sgn(m_z) >= 0 ? b : a;
    const Interval& large = mpz_sgn(m_z) >= 0 ? a : b;
    if (mpz_cmpabs_ui(m_z, static_cast<unsigned long>(kAlign)) <= 0) {
        const long d = std::labs(mpz_get_si(m_z));
        mpfr_mul_2si(small.lo, small.lo, -d, MPFR_RNDD);
        mpfr_mul_2si(small.hi, small.hi, -d, MPFR_RNDU);
    } else {
        mpfr_set_ui_2exp(small.hi, 1, kNegligible, MPFR_RNDU);
        mpfr_neg(small.lo, small.hi, MPFR_RNDD);
    }
    mpz_set(small.e, large.e);
    mpfr_add(a.lo, a.lo, b.lo, MPFR_RNDD);
    mpfr_add(a.hi, a.hi, b.hi, MPFR_RNDU);
    mpz_set(a.e, b.e);
    Normalize(a);
}

Status Workspace::Mul(Interval& a, const Interval& b)
{
    if (IsZero(a) || IsZero(b)) {
        SetPoint(a, 0);
        return Status::Ok;
    }
    Corners(a.lo, a.hi, a.lo, a.hi, b.lo, b.hi, MulEnd, m_tmp.data());
    mpz_add(a.e, a.e, b.e);
    Normalize(a);
    return Checked(a);
}

Status Workspace::Div(Interval& a, const Interval& b)
{
    if (IsZero(b)) return Status::Undefined;
    if (mpfr_sgn(b.lo) <= 0 && mpfr_sgn(b.hi) >= 0) return Status::Unknown;
    if (IsZero(a)) {
        SetPoint(a, 0);
        return Status::Ok;
    }
    Corners(a.lo, a.hi, a.lo, a.hi, b.lo, b.hi, mpfr_div, m_tmp.data());
    mpz_sub(a.e, a.e, b.e);
    Normalize(a);
    return Checked(a);
}

Status Workspace::Log(Interval& a)
{
    if (mpfr_sgn(a.hi) <= 0) return Status::Undefined;
    if (mpfr_sgn(a.lo) <= 0) return Status::Unknown;
    if (mpz_sgn(a.e) == 0 && mpfr_cmp_d(a.lo, 0.5) >= 0 && mpfr_cmp_ui(a.hi, 2) <= 0) {
        // log1p of the exact difference: cheaper than the logarithm near 1.
        mpfr_sub_ui(a.lo, a.lo, 1, MPFR_RNDD);
        mpfr_sub_ui(a.hi, a.hi, 1, MPFR_RNDU);
        mpfr_set(m_tmp[2], a.lo, MPFR_RNDN);  // same precision: exact
        if (!m_series.Log1p(a.lo, a.hi, m_tmp[2], a.hi)) {
            Widen(a.lo, m_tmp[1], m_tmp[0], mpfr_log1p(m_tmp[0], m_tmp[2], MPFR_RNDN));
            Widen(m_tmp[1], a.hi, m_tmp[0], mpfr_log1p(m_tmp[0], a.hi, MPFR_RNDN));
        }
    } else {
        Widen(a.lo, m_tmp[1], m_tmp[0], mpfr_log(m_tmp[0], a.lo, MPFR_RNDN));
        Widen(m_tmp[1], a.hi, m_tmp[0], mpfr_log(m_tmp[0], a.hi, MPFR_RNDN));
        if (mpz_sgn(a.e) != 0) {  // + e log 2
            mpfr_t& e = m_wide[0];
            mpfr_set_prec(e, static_cast<mpfr_prec_t>(mpz_sizeinbase(a.e, 2)) + 2);
            mpfr_set_z(e, a.e, MPFR_RNDN);  // exact at that precision
            mpfr_const_log2(m_tmp[0], MPFR_RNDD);
            mpfr_const_log2(m_tmp[1], MPFR_RNDU);
            const bool up = mpz_sgn(a.e) > 0;
            mpfr_mul(m_tmp[2], e, up ? m_tmp[0] : m_tmp[1], MPFR_RNDD);
            mpfr_add(a.lo, a.lo, m_tmp[2], MPFR_RNDD);
            mpfr_mul(m_tmp[2], e, up ? m_tmp[1] : m_tmp[0], MPFR_RNDU);
            mpfr_add(a.hi, a.hi, m_tmp[2], MPFR_RNDU);
            mpz_set_ui(a.e, 0);
        }
    }
    Normalize(a);
    return Checked(a);
}

// x^y = e^(y log x) on a positive base, whose extremes over a box lie at its
// corners. y log x is taken with as many more bits as its integer part has, so
// that e^(y log x) keeps the working precision; its multiples of log 2 go into
// the exponent. A negative base has a value only for a whole exponent; its
// sign is then that of (-1)^y.
Status Workspace::Pow(Interval& a, const Interval& b)
{
    const bool pointExponent = IsPoint(b) && mpz_sgn(b.e) == 0;
    if (IsZero(b)) {
        SetPoint(a, 1);
        return Status::Ok;
    }
    if (mpz_sgn(b.e) != 0) return Status::Unknown;  // an exponent beyond 2^65536
    if (IsZero(a)) {
        if (mpfr_sgn(b.hi) < 0) return Status::Undefined;
        if (mpfr_sgn(b.lo) <= 0) return Status::Unknown;
        SetPoint(a, 0);
        return Status::Ok;
    }
    int sign = 1;
    if (mpfr_sgn(a.hi) < 0) {
        if (!pointExponent) return Status::Unknown;
        if (!mpfr_integer_p(b.lo)) return Status::Undefined;
        Neg(a);
        // An odd exponent keeps the sign: the parity of a huge integer is even.
        mpfr_div_2ui(m_tmp[0], b.lo, 1, MPFR_RNDN);
        if (!mpfr_integer_p(m_tmp[0])) sign = -1;
    } else if (mpfr_sgn(a.lo) <= 0) {
        return Status::Unknown;
    }
    // Every power of one base to one exponent is worked out once per run.
    std::size_t k = 0;
    while (k < m_cached && !(Same(m_cache[k].base, a) && Same(m_cache[k].exponent, b))) ++k;
    if (k == m_cached) {
        if (k < m_cache.size()) ++m_cached;  // else: worked out afresh, not kept
        Cached& c = k < m_cache.size() ? m_cache[k] : m_scratch;
        if (k < m_cache.size() && k == m_cacheReady) Init(m_cache[m_cacheReady++]);
        if (k == m_cache.size() && !m_scratchReady) Init(m_scratch), m_scratchReady = true;
        Copy(c.base, a);
        Copy(c.exponent, b);
        Power(k);
    }
    const bool kept = k < m_cache.size();
    const Cached& c = kept ? m_cache[k] : m_scratch;
    Copy(a, c.power);
    a.sign = 1;
    if (sign < 0) Neg(a);
    // Point base and exponent: the same number wherever it appears.
    a.pow = kept && IsPoint(c.base) && pointExponent ? static_cast<int>(k) : -1;
    return Checked(a);
}

void Workspace::Power(std::size_t k)
{
    Cached& c = k < m_cache.size() ? m_cache[k] : m_scratch;
    Interval& r = c.power;
    const Interval& x = c.base;
    const Interval& y = c.exponent;
    c.logPrecision = 0;
    if (IsPoint(x) && mpz_sgn(x.e) == 0 && mpfr_cmp_ui(x.lo, 1) == 0) {
        SetPoint(r, 1);
        return;
    }
    mpz_set_ui(r.e, 0);
    // A small whole power of a point: by multiplication, correctly rounded.
    if (IsPoint(x) && IsPoint(y) && mpz_sgn(x.e) == 0 && mpfr_regular_p(x.lo) &&
        mpfr_integer_p(y.lo) && mpfr_cmpabs_ui(y.lo, 1 << 10) <= 0) {
        const long n = mpfr_get_si(y.lo, MPFR_RNDN);
        const mpfr_exp_t ex = mpfr_get_exp(x.lo);
        if (std::labs(n) * (std::labs(ex) + 1) < (1 << 20)) {
            Widen(r.lo, r.hi, m_tmp[0], mpfr_pow_si(m_tmp[0], x.lo, n, MPFR_RNDN));
            Normalize(r);
            return;
        }
    }
    // A bound on the binary exponent of log x, and of y log x.
    const bool nearOne = mpz_sgn(x.e) == 0 && mpfr_cmp_d(x.lo, 0.5) >= 0 &&
                         mpfr_cmp_ui(x.hi, 2) <= 0;
    mpfr_exp_t logExp = 0;
    if (nearOne) {
        mpfr_sub_ui(m_tmp[0], x.lo, 1, MPFR_RNDN);
        mpfr_sub_ui(m_tmp[1], x.hi, 1, MPFR_RNDN);
        logExp = LONG_MIN / 2;
        for (mpfr_srcptr t : {m_tmp[0], m_tmp[1]})
            if (mpfr_regular_p(t)) logExp = std::max(logExp, mpfr_get_exp(t) + 1);
    } else {
        const long bits = static_cast<long>(mpz_sizeinbase(x.e, 2)) + 1;
        logExp = std::max<long>(bits, 20) + 2;  // ends within 2^+-kScale
    }
    mpfr_exp_t yExp = LONG_MIN / 2;
    for (mpfr_srcptr t : {y.lo, y.hi})
        if (mpfr_regular_p(t)) yExp = std::max(yExp, mpfr_get_exp(t));
    const mpfr_exp_t tExp = logExp + yExp;
    const mpfr_prec_t wide = m_precision + std::max<mpfr_exp_t>(tExp, 0) + 16;
    for (auto& t : m_wide) mpfr_set_prec(t, wide);
    mpfr_t &llo = m_wide[0], &lhi = m_wide[1], &tlo = m_wide[2], &thi = m_wide[3];

    // log x at the wide precision, or as an earlier power of the base had it.
    std::size_t j = 0;
    while (j < m_cached && !(j != k && m_cache[j].logPrecision >= wide &&
                             Same(m_cache[j].base, x)))
        ++j;
    if (j < m_cached) {
        mpfr_set(llo, m_cache[j].logLo, MPFR_RNDD);
        mpfr_set(lhi, m_cache[j].logHi, MPFR_RNDU);
    } else {
        const bool point = IsPoint(x);
        if (nearOne) {
            mpfr_sub_ui(tlo, x.lo, 1, MPFR_RNDD);  // exact: within [-1/2, 1]
            mpfr_sub_ui(thi, x.hi, 1, MPFR_RNDU);
            if (m_series.Log1p(llo, lhi, tlo, thi)) {
            } else if (point) {
                Widen(llo, lhi, m_wide[4], mpfr_log1p(m_wide[4], tlo, MPFR_RNDN));
            } else {
                mpfr_log1p(llo, tlo, MPFR_RNDD);
                mpfr_log1p(lhi, thi, MPFR_RNDU);
            }
        } else {
            if (point) {
                Widen(llo, lhi, m_wide[4], mpfr_log(m_wide[4], x.lo, MPFR_RNDN));
            } else {
                mpfr_log(llo, x.lo, MPFR_RNDD);
                mpfr_log(lhi, x.hi, MPFR_RNDU);
            }
            if (mpz_sgn(x.e) != 0) {
                mpfr_set_z(tlo, x.e, MPFR_RNDN);  // exact: far fewer bits than wide
                mpfr_const_log2(m_wide[4], MPFR_RNDD);
                mpfr_const_log2(m_wide[5], MPFR_RNDU);
                const bool up = mpz_sgn(x.e) > 0;
                mpfr_mul(thi, tlo, up ? m_wide[4] : m_wide[5], MPFR_RNDD);
                mpfr_add(llo, llo, thi, MPFR_RNDD);
                mpfr_mul(thi, tlo, up ? m_wide[5] : m_wide[4], MPFR_RNDU);
                mpfr_add(lhi, lhi, thi, MPFR_RNDU);
            }
        }
        if (k < m_cache.size()) {
            mpfr_set_prec(c.logLo, wide);
            mpfr_set_prec(c.logHi, wide);
            mpfr_set(c.logLo, llo, MPFR_RNDD);
            mpfr_set(c.logHi, lhi, MPFR_RNDU);
            c.logPrecision = wide;
        }
    }
    // t = y log x over the corners.
    Corners(tlo, thi, y.lo, y.hi, llo, lhi, mpfr_mul, m_wide.data() + 4);

    // e^t = e^(t - K log 2) 2^K, K chosen so that the rest stays small.
    if (mpfr_regular_p(tlo) && mpfr_get_exp(tlo) > 20 && mpfr_number_p(thi)) {
        mpfr_const_log2(m_wide[4], MPFR_RNDN);
        mpfr_div(m_wide[5], tlo, m_wide[4], MPFR_RNDN);
        mpfr_get_z(r.e, m_wide[5], MPFR_RNDD);
        mpfr_set_z(m_wide[6], r.e, MPFR_RNDN);  // exact: K has fewer bits than wide
        mpfr_const_log2(m_wide[4], MPFR_RNDD);
        mpfr_const_log2(m_wide[5], MPFR_RNDU);
        const bool up = mpz_sgn(r.e) > 0;
        mpfr_mul(m_wide[7], m_wide[6], up ? m_wide[5] : m_wide[4], MPFR_RNDU);
        mpfr_sub(tlo, tlo, m_wide[7], MPFR_RNDD);
        mpfr_mul(m_wide[7], m_wide[6], up ? m_wide[4] : m_wide[5], MPFR_RNDD);
        mpfr_sub(thi, thi, m_wide[7], MPFR_RNDU);
    }
    // One exponential: e^thi <= e^tlo (1 + 2w) for w = thi - tlo <= 1.
    mpfr_sub(m_wide[4], thi, tlo, MPFR_RNDU);
    if (m_series.Exp(r.lo, r.hi, tlo, thi)) {
    } else if (mpfr_number_p(m_wide[4]) && mpfr_cmp_ui(m_wide[4], 1) <= 0) {
        Widen(r.lo, r.hi, m_tmp[0], mpfr_exp(m_tmp[0], tlo, MPFR_RNDN));
        mpfr_mul_2ui(m_wide[4], m_wide[4], 1, MPFR_RNDU);
        mpfr_add_ui(m_wide[4], m_wide[4], 1, MPFR_RNDU);
        mpfr_mul(r.hi, r.hi, m_wide[4], MPFR_RNDU);
    } else {
        mpfr_exp(r.lo, tlo, MPFR_RNDD);
        mpfr_exp(r.hi, thi, MPFR_RNDU);
    }
    Normalize(r);
}

Status Workspace::Run(const Formula& formula, const CalcState& state)
{
    m_cached = 0;
    std::size_t top = 0;
    for (const Formula::Op& op : formula.Ops()) {
        using Code = Formula::OpCode;
        Status status = Status::Ok;
        switch (op.code) {
            case Code::Const: SetPoint(Slot(top++), op.value); break;
            case Code::Load: SetPoint(Slot(top++), state.Value(op.q)); break;
            case Code::Neg: Neg(m_stack[top - 1]); break;
            case Code::Log: status = Log(m_stack[top - 1]); break;
            case Code::Add: --top, AddSub(m_stack[top - 1], m_stack[top], true); break;
            case Code::Sub: --top, AddSub(m_stack[top - 1], m_stack[top], false); break;
            case Code::Mul: --top, status = Mul(m_stack[top - 1], m_stack[top]); break;
            case Code::Div: --top, status = Div(m_stack[top - 1], m_stack[top]); break;
            case Code::Pow: --top, status = Pow(m_stack[top - 1], m_stack[top]); break;
        }
        if (status == Status::Ok) status = Checked(m_stack[top - 1]);
        if (status != Status::Ok) return status;
    }
    return Status::Ok;
}

// ---- exact rationals, for a result that may lie on a rounding boundary ------

enum class Exact { Value, Undefined, Unavailable };

// Powers with more bits than this are not worked out exactly.
constexpr std::size_t kRationalBits = 1 << 16;

class Rational {
public:
    Rational()
    {
        for (auto& q : m_stack) mpq_init(q);
        mpz_init(m_z);
    }
    ~Rational()
    {
        for (auto& q : m_stack) mpq_clear(q);
        mpz_clear(m_z);
    }
    Rational(const Rational&) = delete;
    Rational& operator=(const Rational&) = delete;

    // The formula's value, where every power in it is rational and small.
    Exact Run(const Formula& formula, const CalcState& state)
    {
        std::size_t top = 0;
        for (const Formula::Op& op : formula.Ops()) {
            using Code = Formula::OpCode;
            mpq_t* s = m_stack.data();
            switch (op.code) {
                case Code::Const: mpq_set_d(s[top++], op.value); break;
                case Code::Load: mpq_set_d(s[top++], state.Value(op.q)); break;
                case Code::Neg: mpq_neg(s[top - 1], s[top - 1]); break;
                case Code::Log: return Exact::Unavailable;  // a rational only at 1
                case Code::Add: --top, mpq_add(s[top - 1], s[top - 1], s[top]); break;
                case Code::Sub: --top, mpq_sub(s[top - 1], s[top - 1], s[top]); break;
                case Code::Mul: --top, mpq_mul(s[top - 1], s[top - 1], s[top]); break;
                case Code::Div:
                    --top;
                    if (mpq_sgn(s[top]) == 0) return Exact::Undefined;
                    mpq_div(s[top - 1], s[top - 1], s[top]);
                    break;
                case Code::Pow: {
                    --top;
                    const Exact e = Pow(s[top - 1], s[top]);
                    if (e != Exact::Value) return e;
                    break;
                }
            }
        }
        return Exact::Value;
    }
    mpq_srcptr Result() const { return m_stack[0]; }

private:
    // x^y for a y = k / 2^j (every float is one): rational when the 2^j-th
    // roots of x's numerator and denominator are whole.
    Exact Pow(mpq_ptr x, mpq_srcptr y)
    {
        if (mpq_sgn(y) == 0) {
            mpq_set_ui(x, 1, 1);
            return Exact::Value;
        }
        if (mpq_sgn(x) == 0) {
            if (mpq_sgn(y) < 0) return Exact::Undefined;
            return Exact::Value;
        }
        const mpz_srcptr k = mpq_numref(y);
        const mpz_srcptr den = mpq_denref(y);
        const mp_bitcnt_t j = mpz_scan1(den, 0);
        if (mpz_sizeinbase(den, 2) != j + 1) return Exact::Unavailable;  // not a power of 2
        bool negative = false;
        if (mpq_sgn(x) < 0) {
            if (j != 0) return Exact::Undefined;
            mpq_neg(x, x);
            negative = mpz_odd_p(k);
        }
        if (j > 0) {
            if (j >= 32) return Exact::Unavailable;
            const unsigned long root = 1ul << j;
            if (!mpz_root(m_z, mpq_numref(x), root)) return Exact::Unavailable;
            mpz_swap(m_z, mpq_numref(x));
            if (!mpz_root(m_z, mpq_denref(x), root)) return Exact::Unavailable;
            mpz_swap(m_z, mpq_denref(x));
        }
        if (mpz_cmpabs_ui(k, kRationalBits) > 0) return Exact::Unavailable;
        const unsigned long power = mpz_get_ui(k);  // the magnitude
        const std::size_t bits = mpz_sizeinbase(mpq_numref(x), 2) + mpz_sizeinbase(mpq_denref(x), 2);
        if (bits * power > kRationalBits) return Exact::Unavailable;
        mpz_pow_ui(mpq_numref(x), mpq_numref(x), power);
        mpz_pow_ui(mpq_denref(x), mpq_denref(x), power);
        if (mpz_sgn(k) < 0) mpq_inv(x, x);
        if (negative) mpq_neg(x, x);
        return Exact::Value;
    }

    std::array<mpq_t, Formula::kMaxStack> m_stack;
    mpz_t m_z;
};

// ---- rounding the enclosure -------------------------------------------------

enum class Rounded { Single, NoValue, Boundary, Unsure };

struct Ends {
    float lo, hi;
};

// Where m 2^e rounds to in single precision. Beyond +-2^20 in e the float
// range is left far behind, and only the sign of an end counts.
float EndToSingle(mpfr_srcptr m, mpz_srcptr e, mpfr_ptr tmp)
{
    if (mpfr_zero_p(m) || !mpfr_number_p(m)) return mpfr_get_flt(m, MPFR_RNDN);
    const float sign = mpfr_sgn(m) < 0 ? -1.0f : 1.0f;
    if (mpz_cmp_si(e, 1 << 20) > 0) return sign * HUGE_VALF;
    if (mpz_cmp_si(e, -(1 << 20)) < 0) return sign * 0.0f;
    mpfr_mul_2si(tmp, m, mpz_get_si(e), MPFR_RNDN);  // exact: the same precision
    return mpfr_get_flt(tmp, MPFR_RNDN);
}

// The single-precision value that every point of the enclosure rounds to, if
// one; or the one rounding boundary that lies within it.
Rounded RoundEnclosure(const Interval& v, float& out, Ends& ends)
{
    mpfr_t tmp;
    mpfr_init2(tmp, mpfr_get_prec(v.lo));
    const float lo = EndToSingle(v.lo, v.e, tmp);
    const float hi = EndToSingle(v.hi, v.e, tmp);
    mpfr_clear(tmp);
    ends = {lo, hi};
    if (std::isnan(lo) || std::isnan(hi)) return Rounded::Unsure;
    if (std::isinf(lo) && lo == hi) return Rounded::NoValue;  // wholly beyond the range
    if (lo == hi) {
        // A zero keeps the sign of the exact value, where the enclosure shows it.
        out = lo != 0 ? lo : mpfr_sgn(v.hi) < 0 ? -0.0f : 0.0f;
        return Rounded::Single;
    }
    const bool adjacent = std::nextafter(lo, HUGE_VALF) == hi;
    return adjacent ? Rounded::Boundary : Rounded::Unsure;
}

// The boundary between two adjacent floats (or FLT_MAX and infinity), which a
// double holds exactly.
double Midpoint(Ends e)
{
    constexpr double kTop = static_cast<double>(FLT_MAX) + 0x1p103;
    if (std::isinf(e.hi)) return kTop;
    if (std::isinf(e.lo)) return -kTop;
    return (static_cast<double>(e.lo) + static_cast<double>(e.hi)) / 2;
}

// Whether the enclosure is about as narrow as the precision allows, so that
// a boundary within it is no matter of cancellation.
bool Narrow(const Interval& v, mpfr_prec_t precision)
{
    if (!mpfr_regular_p(v.lo) || !mpfr_regular_p(v.hi) || mpfr_sgn(v.lo) != mpfr_sgn(v.hi))
        return false;
    mpfr_t w;
    mpfr_init2(w, 32);
    mpfr_sub(w, v.hi, v.lo, MPFR_RNDU);
    const bool narrow =
        mpfr_zero_p(w) || mpfr_get_exp(w) < std::min(mpfr_get_exp(v.lo), mpfr_get_exp(v.hi)) -
                                                 (precision - 48);
    mpfr_clear(w);
    return narrow;
}

bool EvenMantissa(float f) { return (std::bit_cast<std::uint32_t>(f) & 1u) == 0; }

// Rates and periods far below 1 cancel in the closed forms to about the sum of
// their binary orders (the terms in i^2 n beside 1, for one); fewer bits than
// that cannot settle anything, so those steps are skipped.
mpfr_prec_t PrecisionFloor(const Formula& formula, const CalcState& state)
{
    mpfr_prec_t bits = 64;
    bool seen[3] = {};
    for (const Formula::Op& op : formula.Ops()) {
        if (op.code != Formula::OpCode::Load) continue;
        const int k = op.q == Quantity::i ? 0 : op.q == Quantity::h ? 1 : op.q == Quantity::n ? 2 : -1;
        if (k < 0 || seen[k]) continue;
        seen[k] = true;
        int e = 0;
        const float x = state.Value(op.q);
        if (!std::isfinite(x)) continue;
        const float m = std::frexp(x, &e);
        if (m != 0 && e < 0) bits += -e;
    }
    return bits;
}

}  // namespace

ExactOutcome ExactSingleOutcome(const Formula& formula, const CalcState& state)
{
    // MPFR keeps its exponent range per thread.
    thread_local const bool wideRange = [] {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        return true;
    }();
    (void)wideRange;

    // The cancellations of the closed forms over float inputs need at most some
    // 470 bits, rates and periods near the smallest subnormal the most.
    constexpr mpfr_prec_t kPrecisions[] = {128, 256, 448, 640};
    constexpr std::size_t kSteps = std::size(kPrecisions);
    const mpfr_prec_t floor = PrecisionFloor(formula, state);
    bool triedRational = false;
    for (std::size_t step = 0; step < kSteps; ++step) {
        const mpfr_prec_t precision = kPrecisions[step];
        if (precision < floor && step + 1 < kSteps) continue;
        Workspace work(precision);
        const Status status = work.Run(formula, state);
        if (status == Status::Undefined) return {ExactKind::NoValue, 0};
        if (status == Status::Unknown) continue;
        float value = 0;
        Ends ends{};
        switch (RoundEnclosure(work.Result(), value, ends)) {
            case Rounded::Single: return {ExactKind::Value, value};
            case Rounded::NoValue: return {ExactKind::NoValue, 0};
            case Rounded::Unsure: continue;
            case Rounded::Boundary: break;
        }
        // A wide enclosure across a boundary only needs more bits.
        if (!Narrow(work.Result(), precision)) continue;
        // On a rounding boundary or within 2^-precision of one: a rational
        // result can lie exactly there, and only its exact value tells.
        if (!triedRational) {
            triedRational = true;
            Rational exact;
            const Exact e = exact.Run(formula, state);
            if (e == Exact::Undefined) return {ExactKind::NoValue, 0};
            if (e == Exact::Value) {
                mpq_t b;
                mpq_init(b);
                mpq_set_d(b, Midpoint(ends));
                const int c = mpq_cmp(exact.Result(), b);
                mpq_clear(b);
                const float r = c < 0   ? ends.lo
                                : c > 0 ? ends.hi
                                : EvenMantissa(ends.lo) ? ends.lo
                                                        : ends.hi;
                if (std::isinf(r)) return {ExactKind::NoValue, 0};
                if (r == 0) return {ExactKind::Value, mpq_sgn(exact.Result()) < 0 ? -0.0f : 0.0f};
                return {ExactKind::Value, r};
            }
        }
        // Not rational: either within reach of the highest precision, or (as
        // a float product plus a power below 2^-2^60) beyond every one.
        step = std::max(step, kSteps - 2);
    }
    return {ExactKind::Unsettled, 0};  // not decidable within the precision bound: claim nothing
}

std::optional<float> ExactSingle(const Formula& formula, const CalcState& state)
{
    const ExactOutcome r = ExactSingleOutcome(formula, state);
    if (r.kind != ExactKind::Value) return std::nullopt;
    return r.value;
}

}  // namespace orvanta::core
