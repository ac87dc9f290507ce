#include "core/ExactSingle.h"

#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace orvanta::core {
namespace {

// Interval arithmetic on MPFR: every operation rounds its lower end down and its
// upper end up, so [lo, hi] always holds the exact value. An infinite end only
// means "beyond MPFR's exponent range"; the exact value itself is finite.
enum class Status { Ok, Unknown, Undefined };

struct Interval {
    mpfr_t lo, hi;
};

class Workspace {
public:
    explicit Workspace(mpfr_prec_t precision)
    {
        for (Interval& v : m_stack) mpfr_inits2(precision, v.lo, v.hi, nullptr);
        for (auto& t : m_tmp) mpfr_init2(t, precision);
    }
    ~Workspace()
    {
        for (Interval& v : m_stack) mpfr_clears(v.lo, v.hi, nullptr);
        for (auto& t : m_tmp) mpfr_clear(t);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Status Run(const Formula& formula, const CalcState& state);
    const Interval& Result() const { return m_stack[0]; }

private:
    void Point(Interval& v, double x)
    {
        mpfr_set_d(v.lo, x, MPFR_RNDD);  // floats and small integers: exact
        mpfr_set_d(v.hi, x, MPFR_RNDU);
    }
    void Add(Interval& a, const Interval& b)
    {
        mpfr_add(a.lo, a.lo, b.lo, MPFR_RNDD);
        mpfr_add(a.hi, a.hi, b.hi, MPFR_RNDU);
    }
    void Sub(Interval& a, const Interval& b)
    {
        mpfr_sub(a.lo, a.lo, b.hi, MPFR_RNDD);
        mpfr_sub(a.hi, a.hi, b.lo, MPFR_RNDU);
    }
    static void Neg(Interval& a)
    {
        mpfr_swap(a.lo, a.hi);
        mpfr_neg(a.lo, a.lo, MPFR_RNDD);
        mpfr_neg(a.hi, a.hi, MPFR_RNDU);
    }
    // Rounded to nearest, a result and the sign of its error give both of its
    // directed roundings: the neighbour on the exact value's side is the other.
    void Widen(mpfr_ptr lo, mpfr_ptr hi, mpfr_srcptr r, int ternary)
    {
        mpfr_set(lo, r, MPFR_RNDN);  // same precision: exact
        mpfr_set(hi, r, MPFR_RNDN);
        if (ternary > 0) mpfr_nextbelow(lo);
        if (ternary < 0) mpfr_nextabove(hi);
    }
    // The corners of the box (one per point end), their least and greatest.
    template <typename Op>
    void Corners(Interval& a, const Interval& b, Op op)
    {
        const mpfr_srcptr x[2] = {a.lo, a.hi};
        const mpfr_srcptr y[2] = {b.lo, b.hi};
        const int xs = mpfr_equal_p(a.lo, a.hi) ? 1 : 2;
        const int ys = mpfr_equal_p(b.lo, b.hi) ? 1 : 2;
        for (int j = 0; j < xs; ++j) {
            for (int k = 0; k < ys; ++k) {
                const int ternary = op(m_tmp[0], x[j], y[k], MPFR_RNDN);
                Widen(m_tmp[1], m_tmp[2], m_tmp[0], ternary);
                if (j == 0 && k == 0) {
                    mpfr_swap(m_tmp[3], m_tmp[1]);
                    mpfr_swap(m_tmp[4], m_tmp[2]);
                } else {
                    mpfr_min(m_tmp[3], m_tmp[3], m_tmp[1], MPFR_RNDN);
                    mpfr_max(m_tmp[4], m_tmp[4], m_tmp[2], MPFR_RNDN);
                }
            }
        }
        mpfr_swap(a.lo, m_tmp[3]);
        mpfr_swap(a.hi, m_tmp[4]);
    }
    static int MulEnd(mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr y, mpfr_rnd_t rnd)
    {
        // Zero times a value beyond the range is still zero.
        if (!mpfr_zero_p(x) && !mpfr_zero_p(y)) return mpfr_mul(r, x, y, rnd);
        mpfr_set_zero(r, 1);
        return 0;
    }
    Status Mul(Interval& a, const Interval& b)
    {
        Corners(a, b, MulEnd);
        return Checked(a);
    }
    Status Div(Interval& a, const Interval& b)
    {
        if (mpfr_zero_p(b.lo) && mpfr_zero_p(b.hi)) return Status::Undefined;
        if (mpfr_sgn(b.lo) <= 0 && mpfr_sgn(b.hi) >= 0) return Status::Unknown;
        Corners(a, b, mpfr_div);
        return Checked(a);
    }
    Status Log(Interval& a)
    {
        if (mpfr_sgn(a.hi) <= 0) return Status::Undefined;
        if (mpfr_sgn(a.lo) <= 0) return Status::Unknown;
        const int lo = mpfr_log(m_tmp[0], a.lo, MPFR_RNDN);
        Widen(a.lo, m_tmp[1], m_tmp[0], lo);
        const int hi = mpfr_log(m_tmp[0], a.hi, MPFR_RNDN);
        Widen(m_tmp[1], a.hi, m_tmp[0], hi);
        return Checked(a);
    }
    Status Pow(Interval& a, const Interval& b);
    static Status Checked(const Interval& a)
    {
        return mpfr_nan_p(a.lo) || mpfr_nan_p(a.hi) ? Status::Unknown : Status::Ok;
    }

    std::array<Interval, Formula::kMaxStack> m_stack;
    std::array<mpfr_t, 5> m_tmp;
};

// x^y is monotonic in each argument on a positive base, so its extremes over a
// box lie at the corners. A negative base has a value only for a whole
// exponent; its sign is then that of (-1)^y.
Status Workspace::Pow(Interval& a, const Interval& b)
{
    const bool pointExponent = mpfr_equal_p(b.lo, b.hi);
    if (mpfr_zero_p(b.lo) && pointExponent) {
        Point(a, 1);
        return Status::Ok;
    }
    if (mpfr_zero_p(a.lo) && mpfr_zero_p(a.hi)) {
        if (mpfr_sgn(b.hi) < 0) return Status::Undefined;
        if (mpfr_sgn(b.lo) <= 0) return Status::Unknown;
        Point(a, 0);
        return Status::Ok;
    }
    bool negate = false;
    if (mpfr_sgn(a.hi) < 0) {
        if (!pointExponent) return Status::Unknown;
        if (!mpfr_integer_p(b.lo)) return Status::Undefined;
        Neg(a);
        // An odd exponent keeps the sign: the parity of a huge integer is even.
        mpfr_div_2ui(m_tmp[0], b.lo, 1, MPFR_RNDN);
        negate = !mpfr_integer_p(m_tmp[0]);
    } else if (mpfr_sgn(a.lo) <= 0) {
        return Status::Unknown;
    }
    Corners(a, b, mpfr_pow);
    if (negate) Neg(a);
    return Checked(a);
}

Status Workspace::Run(const Formula& formula, const CalcState& state)
{
    std::size_t top = 0;
    for (const Formula::Op& op : formula.Ops()) {
        using Code = Formula::OpCode;
        Status status = Status::Ok;
        switch (op.code) {
            case Code::Const: Point(m_stack[top++], op.value); break;
            case Code::Load: Point(m_stack[top++], state.Value(op.q)); break;
            case Code::Neg: Neg(m_stack[top - 1]); break;
            case Code::Log: status = Log(m_stack[top - 1]); break;
            case Code::Add: --top, Add(m_stack[top - 1], m_stack[top]); break;
            case Code::Sub: --top, Sub(m_stack[top - 1], m_stack[top]); break;
            case Code::Mul: --top, status = Mul(m_stack[top - 1], m_stack[top]); break;
            case Code::Div: --top, status = Div(m_stack[top - 1], m_stack[top]); break;
            case Code::Pow: --top, status = Pow(m_stack[top - 1], m_stack[top]); break;
        }
        if (status != Status::Ok) return status;
    }
    return Checked(m_stack[0]);
}

enum class Rounded { Single, NoValue, Unsure };

// The single-precision value that every point of [lo, hi] rounds to, if one.
Rounded RoundEnclosure(const Interval& v, float& out, bool last)
{
    const float lo = mpfr_get_flt(v.lo, MPFR_RNDN);
    const float hi = mpfr_get_flt(v.hi, MPFR_RNDN);
    if (std::isinf(lo) && lo == hi) return Rounded::NoValue;  // wholly beyond the range
    if (std::isfinite(lo) && std::isfinite(hi)) {
        if (lo == hi) {
            out = lo == 0 ? 0.0f : lo;
            return Rounded::Single;
        }
        // At the last precision, an exact value on a rounding boundary (a
        // rational result can lie there) still gets one of its two neighbours.
        if (last && std::nextafter(lo, hi) == hi) {
            out = hi;
            return Rounded::Single;
        }
    }
    return Rounded::Unsure;
}

}  // namespace

std::optional<float> ExactSingle(const Formula& formula, const CalcState& state)
{
    // MPFR keeps its exponent range per thread.
    thread_local const bool wideRange = [] {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        return true;
    }();
    (void)wideRange;

    // Float inputs need at most about 300 bits to be exact in every sum; the
    // worst cancellations seen need some 600.
    constexpr mpfr_prec_t kPrecisions[] = {128, 256, 640, 1600};
    for (const mpfr_prec_t precision : kPrecisions) {
        const bool last = precision == kPrecisions[std::size(kPrecisions) - 1];
        Workspace work(precision);
        const Status status = work.Run(formula, state);
        if (status == Status::Undefined) return std::nullopt;
        if (status == Status::Unknown) continue;
        float value = 0;
        switch (RoundEnclosure(work.Result(), value, last)) {
            case Rounded::Single: return value;
            case Rounded::NoValue: return std::nullopt;
            case Rounded::Unsure: break;
        }
    }
    return std::nullopt;  // not decidable within the precision bound: claim nothing
}

}  // namespace orvanta::core
