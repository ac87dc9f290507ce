// Calculate against values computed without its arithmetic: exact rational sums
// of the payment series for whole n, and, where n is huge or not whole, the
// closed forms at 4096 bits. Every stored result must be the exact value
// rounded to single precision, and "no value" must be reported exactly when
// that value does not exist or overflows.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "core/Calculate.h"
#include "fuzz/NumberTextCheck.h"

namespace orvanta::core {
namespace {

struct Sink : CalcTarget {
    bool noValue = false;
    void SetFieldText(ResultField, std::string_view) override {}
    void ReportNoValue(std::string_view) override { noValue = true; }
};

// ---- exact rationals -------------------------------------------------------

class Q {
public:
    Q() { mpq_init(m_q); }
    explicit Q(double d) : Q() { mpq_set_d(m_q, d); }  // exact for every float
    Q(const Q& o) : Q() { mpq_set(m_q, o.m_q); }
    Q& operator=(const Q& o)
    {
        mpq_set(m_q, o.m_q);
        return *this;
    }
    ~Q() { mpq_clear(m_q); }
    mpq_ptr get() { return m_q; }
    mpq_srcptr get() const { return m_q; }
    friend Q operator+(const Q& a, const Q& b) { return Op(mpq_add, a, b); }
    friend Q operator-(const Q& a, const Q& b) { return Op(mpq_sub, a, b); }
    friend Q operator*(const Q& a, const Q& b) { return Op(mpq_mul, a, b); }
    friend Q operator/(const Q& a, const Q& b) { return Op(mpq_div, a, b); }
    bool IsZero() const { return mpq_sgn(m_q) == 0; }

private:
    template <typename F>
    static Q Op(F f, const Q& a, const Q& b)
    {
        Q r;
        f(r.m_q, a.m_q, b.m_q);
        return r;
    }
    mpq_t m_q;
};

struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, 4096); }
    explicit Big(double d) : Big() { mpfr_set_d(v, d, MPFR_RNDN); }
    explicit Big(const Q& q) : Big() { mpfr_set_q(v, q.get(), MPFR_RNDN); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

// The present and future value of a periodic value of 1.
struct Factors {
    Big P, S;
};

// From the payments themselves, exactly, for a whole n.
void SeriesFactors(SeriesKind cat, PayTiming pay, float i, float h, int n, Factors& out)
{
    const Q one(1), q = one + Q(i), g = one + Q(h);
    Q P(0), S(0);
    Q payment = cat == SeriesKind::Def ? Q(0) : one;  // the payment at the end of period k
    Q discount = one;                                 // q^-k
    for (int k = 1; k <= n; ++k) {
        discount = discount / q;
        P = P + payment * discount;
        Q grow = one;  // q^(n-k)
        for (int j = k; j < n; ++j) grow = grow * q;
        S = S + payment * grow;
        if (cat == SeriesKind::Def) payment = payment + one;
        if (cat == SeriesKind::Rat) payment = payment * g;
    }
    if (pay == PayTiming::Beg) {  // every payment one period earlier
        P = P * q;
        S = S * q;
    }
    mpfr_set_q(out.P.v, P.get(), MPFR_RNDN);
    mpfr_set_q(out.S.v, S.get(), MPFR_RNDN);
}

// ---- high precision closed forms, for n huge or not whole ------------------

// Rounds a (positive or negative) high-precision value to single precision.
std::optional<float> RoundBig(const Big& x)
{
    const float r = mpfr_get_flt(x.v, MPFR_RNDN);
    if (std::isinf(r)) return std::nullopt;
    return r;
}

// P and S factors for positive bases, i > 0, h != i.
void ClosedFactors(SeriesKind cat, PayTiming pay, float i, float h, float n, Factors& out)
{
    Big& P = out.P;
    Big& S = out.S;
    Big q(1), g(1), qn, gn, t;
    mpfr_add_d(q.v, q.v, i, MPFR_RNDN);
    mpfr_add_d(g.v, g.v, h, MPFR_RNDN);
    mpfr_pow(qn.v, q.v, Big(n).v, MPFR_RNDN);
    mpfr_pow(gn.v, g.v, Big(n).v, MPFR_RNDN);
    switch (cat) {
        case SeriesKind::Equ:  // S = (q^n - 1) / i
            mpfr_sub_ui(S.v, qn.v, 1, MPFR_RNDN);
            mpfr_div_d(S.v, S.v, i, MPFR_RNDN);
            break;
        case SeriesKind::Def:  // S = ((q^n - 1) / i - n) / i
            mpfr_sub_ui(S.v, qn.v, 1, MPFR_RNDN);
            mpfr_div_d(S.v, S.v, i, MPFR_RNDN);
            mpfr_sub_d(S.v, S.v, n, MPFR_RNDN);
            mpfr_div_d(S.v, S.v, i, MPFR_RNDN);
            break;
        case SeriesKind::Rat:  // S = (g^n - q^n) / (g - q)
            mpfr_sub(S.v, gn.v, qn.v, MPFR_RNDN);
            mpfr_sub(t.v, g.v, q.v, MPFR_RNDN);
            mpfr_div(S.v, S.v, t.v, MPFR_RNDN);
            break;
    }
    if (pay == PayTiming::Beg) mpfr_mul(S.v, S.v, q.v, MPFR_RNDN);
    mpfr_div(P.v, S.v, qn.v, MPFR_RNDN);
}

// ---- the comparison ---------------------------------------------------------

std::optional<float> Times(float x, const Big& factor)
{
    Big r;
    mpfr_mul_d(r.v, factor.v, x, MPFR_RNDN);
    return RoundBig(r);
}

std::optional<float> Divided(float x, const Big& factor)
{
    if (mpfr_zero_p(factor.v)) return std::nullopt;
    Big r;
    mpfr_d_div(r.v, x, factor.v, MPFR_RNDN);
    return RoundBig(r);
}

struct Tally {
    int cases = 0;
    std::int64_t worst = 0;
    void Note(float got, float want)
    {
        const std::int64_t d = UlpsApart(got, want);
        EXPECT_EQ(d, 0) << got << " against " << want;
        worst = std::max(worst, d);
    }
};

Tally g_tally;

// For the record: how many cases ran and the largest error seen.
struct Report {
    Report() { g_tally = {}; }
    ~Report()
    {
        std::printf("compared %d cases; largest error %lld units in the last place\n",
                    g_tally.cases, static_cast<long long>(g_tally.worst));
    }
};

// Runs one value conversion and checks every stored result against the
// reference factors; step 1 is checked from the periodic value step 0 stored.
void CheckConversion(CalcState state, const Factors& ref)
{
    ++g_tally.cases;
    Sink sink;
    const CalcState before = state;
    const CalcOutcome outcome = Calculate(state, Mode::ValueConversion, sink);
    std::optional<float> first, second;
    float firstStored = 0;
    switch (before.Val) {
        case BaseValue::M:
            first = Times(before.Periodic(), ref.P);
            second = Times(before.Periodic(), ref.S);
            firstStored = state.P;
            break;
        case BaseValue::P:
        case BaseValue::S: {
            const bool fromP = before.Val == BaseValue::P;
            first = Divided(fromP ? before.P : before.S, fromP ? ref.P : ref.S);
            firstStored = state.Periodic();
            if (!first) break;
            const float periodic = outcome == CalcOutcome::Written ? firstStored : *first;
            second = Times(periodic, fromP ? ref.S : ref.P);
            break;
        }
    }
    const bool exists = first && second;
    ASSERT_EQ(outcome, exists ? CalcOutcome::Written : CalcOutcome::NoValue)
        << (exists ? "no value where one exists" : "a value where none exists");
    if (!exists) return;
    g_tally.Note(firstStored, *first);
    const float secondStored = before.Val == BaseValue::S ? state.P : state.S;
    g_tally.Note(secondStored, *second);
}

// n = -log1p(-i C / (R q^b)) / log1p(i), b = 1 for payments at the start: the
// periods after which the discounted returns equal the investment.
void CheckPayback(CalcState state)
{
    ++g_tally.cases;
    Sink sink;
    const CalcState before = state;
    const CalcOutcome outcome = Calculate(state, Mode::PaybackPeriod, sink);
    std::optional<float> want;
    const Q i(before.i), C(before.C), R(before.R), one(1);
    if (!R.IsZero()) {
        if (i.IsZero()) {
            want = RoundBig(Big(C / R));
        } else {
            Q x = i * C / R;
            if (before.PayP == PayTiming::Beg) x = x / (one + i);
            const Q arg = one - x;  // the argument of the logarithm
            if (mpq_sgn(arg.get()) > 0) {
                Big a(arg), l, li;
                mpfr_log(l.v, a.v, MPFR_RNDN);
                mpfr_log1p(li.v, Big(before.i).v, MPFR_RNDN);
                mpfr_div(l.v, l.v, li.v, MPFR_RNDN);
                mpfr_neg(l.v, l.v, MPFR_RNDN);
                want = RoundBig(l);
            }
        }
    }
    ASSERT_EQ(outcome, want ? CalcOutcome::Written : CalcOutcome::NoValue)
        << (want ? "no value where one exists" : "a value where none exists");
    if (want) g_tally.Note(state.n, *want);
}

// ---- the cases ----------------------------------------------------------------

constexpr SeriesKind kCats[] = {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat};
constexpr PayTiming kPays[] = {PayTiming::End, PayTiming::Beg};
constexpr BaseValue kVals[] = {BaseValue::P, BaseValue::M, BaseValue::S};

class Inputs {
public:
    explicit Inputs(unsigned seed) : m_rng(seed) {}
    float Uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(m_rng);
    }
    int Whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // 10^e with e uniform in [lo, hi]
    float Decade(float lo, float hi) { return std::pow(10.0f, Uniform(lo, hi)); }
    float Given() { return Decade(-3, 6) * (Whole(0, 9) == 0 ? -1.0f : 1.0f); }
    // The value a user gives; P and S are tested for a sign before Calculate.
    void SetGiven(CalcState& s)
    {
        const float x = Given();
        if (s.Val == BaseValue::P) s.P = std::fabs(x);
        if (s.Val == BaseValue::M) s.Periodic() = x;
        if (s.Val == BaseValue::S) s.S = std::fabs(x);
    }

private:
    std::mt19937 m_rng;
};

CalcState Case(SeriesKind cat, PayTiming pay, BaseValue val, float i, float n, float h)
{
    CalcState s;
    s.Cat = cat;
    s.PayV = pay;
    s.Val = val;
    s.i = i;
    s.n = n;
    s.h = h;
    return s;
}

// Whole n: exact sums. Each family runs every case of the table.
struct WholeFamily {
    const char* name;
    int count;  // per case
    void (*make)(Inputs&, float& i, int& n, float& h);
};

const WholeFamily kWholeFamilies[] = {
    {"realistic", 20,
     [](Inputs& in, float& i, int& n, float& h) {
         i = in.Uniform(0.001f, 0.3f);
         n = in.Whole(1, 40);
         h = in.Uniform(-0.1f, 0.3f);
     }},
    {"tiny rate", 20,
     [](Inputs& in, float& i, int& n, float& h) {
         i = in.Decade(-44, -5);
         n = in.Whole(1, 40);
         h = in.Uniform(-0.1f, 0.3f);
     }},
    {"h one step from i", 16,
     [](Inputs& in, float& i, int& n, float& h) {
         i = in.Whole(0, 1) ? in.Uniform(0.001f, 0.3f) : in.Decade(-12, -3);
         n = in.Whole(1, 40);
         h = std::nextafter(i, in.Whole(0, 1) ? 1.0f : -1.0f);
     }},
    {"n near 0 and 1", 10,
     [](Inputs& in, float& i, int& n, float& h) {
         i = in.Whole(0, 1) ? in.Uniform(0.001f, 0.3f) : in.Decade(-30, -3);
         n = in.Whole(0, 2);
         h = in.Uniform(-0.1f, 0.3f);
     }},
    {"rate zero, h near zero, falling series", 6,
     [](Inputs& in, float& i, int& n, float& h) {
         i = in.Whole(0, 1) ? 0.0f : in.Decade(-20, -1);
         n = in.Whole(0, 30);
         h = in.Whole(0, 1) ? i : -in.Uniform(0.5f, 2.5f);  // 1 + h may be negative
     }},
};

TEST(ExactReference, WholePeriodsAgainstTheSumOfThePayments)
{
    const Report report;
    Inputs in(20261222);
    for (const WholeFamily& family : kWholeFamilies) {
        SCOPED_TRACE(family.name);
        for (SeriesKind cat : kCats)
            for (PayTiming pay : kPays)
                for (BaseValue val : kVals)
                    for (int k = 0; k < family.count; ++k) {
                        float i = 0, h = 0;
                        int n = 0;
                        family.make(in, i, n, h);
                        CalcState s = Case(cat, pay, val, i, static_cast<float>(n), h);
                        in.SetGiven(s);
                        Factors ref;
                        SeriesFactors(cat, pay, i, h, n, ref);
                        SCOPED_TRACE(testing::Message()
                                     << "Cat " << int(cat) << " PayV " << int(pay) << " Val "
                                     << int(val) << " i " << i << " n " << n << " h " << h);
                        CheckConversion(s, ref);
                        if (testing::Test::HasFatalFailure()) return;
                    }
    }
}

// Not whole or huge n: the closed forms at 4096 bits.
struct ClosedFamily {
    const char* name;
    int count;
    void (*make)(Inputs&, float& i, float& n, float& h);
};

const ClosedFamily kClosedFamilies[] = {
    {"realistic, fractional n", 12,
     [](Inputs& in, float& i, float& n, float& h) {
         i = in.Uniform(0.001f, 0.3f);
         n = in.Uniform(0.01f, 60);
         h = in.Uniform(0.0f, 0.3f);
     }},
    {"huge n, tiny rate", 16,
     [](Inputs& in, float& i, float& n, float& h) {
         n = in.Decade(3, 20);
         i = in.Decade(-20, -5) / n * in.Uniform(0.01f, 30);
         h = i * in.Uniform(0.5f, 1.5f);
     }},
    {"n near 0 and 1, not whole", 12,
     [](Inputs& in, float& i, float& n, float& h) {
         i = in.Whole(0, 1) ? in.Uniform(0.001f, 0.3f) : in.Decade(-15, -3);
         const float near[] = {in.Decade(-7, -1), 1 - in.Decade(-7, -1), 1 + in.Decade(-7, -1)};
         n = near[in.Whole(0, 2)];
         h = std::nextafter(i, 1.0f);
     }},
    {"h within 1E-04 of i", 12,
     [](Inputs& in, float& i, float& n, float& h) {
         i = in.Uniform(0.001f, 0.3f);
         n = in.Uniform(0.5f, 100);
         h = i + in.Decade(-10, -4) * (in.Whole(0, 1) ? 1.0f : -1.0f);
         if (h == i) h = std::nextafter(i, 1.0f);
     }},
};

TEST(ExactReference, OtherPeriodsAgainstTheClosedFormsAtHighPrecision)
{
    const Report report;
    Inputs in(7);
    for (const ClosedFamily& family : kClosedFamilies) {
        SCOPED_TRACE(family.name);
        for (SeriesKind cat : kCats)
            for (PayTiming pay : kPays)
                for (BaseValue val : kVals)
                    for (int k = 0; k < family.count; ++k) {
                        float i = 0, n = 0, h = 0;
                        family.make(in, i, n, h);
                        CalcState s = Case(cat, pay, val, i, n, h);
                        in.SetGiven(s);
                        Factors ref;
                        ClosedFactors(cat, pay, i, h, n, ref);
                        SCOPED_TRACE(testing::Message()
                                     << "Cat " << int(cat) << " PayV " << int(pay) << " Val "
                                     << int(val) << " i " << i << " n " << n << " h " << h);
                        CheckConversion(s, ref);
                        if (testing::Test::HasFatalFailure()) return;
                    }
    }
}

TEST(ExactReference, PaybackPeriod)
{
    const Report report;
    Inputs in(3);
    for (int k = 0; k < 1000; ++k) {
        CalcState s;
        s.PayP = kPays[k % 2];
        switch (k % 4 / 2 * 2 + (k / 4) % 3) {
            case 0:  // realistic
                s.i = in.Uniform(0.001f, 0.3f);
                s.C = in.Decade(-1, 5);
                s.R = s.C * in.Uniform(0.01f, 1.2f);
                break;
            case 1:  // C near 0
                s.i = in.Uniform(0.001f, 0.3f);
                s.C = in.Whole(0, 3) == 0 ? 0.0f : in.Decade(-40, -6);
                s.R = in.Decade(-3, 3);
                break;
            case 2:  // tiny rate, returns near the interest
            default:
                s.i = in.Decade(-40, -5);
                s.C = in.Decade(-2, 20);
                s.R = s.i * s.C * in.Uniform(0.5f, 3);
                break;
        }
        if (in.Whole(0, 9) == 0) s.R = -s.R;
        SCOPED_TRACE(testing::Message()
                     << "PayP " << int(s.PayP) << " i " << s.i << " C " << s.C << " R " << s.R);
        CheckPayback(s);
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace orvanta::core
