// Calculate against values computed without its arithmetic: exact rational sums
// of the payment series for whole n, and, where n is huge or not whole, the
// closed forms at 4096 bits. Every stored result must be the exact value
// rounded to single precision, and "no value" must be reported exactly when
// that value does not exist or overflows.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cfloat>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/reference/ExactRational.h"
#include "ExpectedResults.h"
#include "ValueState.h"
#include "core/Calculate.h"
#include "tests/reference/NumberTextCheck.h"

namespace orvanta::core {
namespace {

struct Sink : CalcTarget {
    bool noValue = false;
    void SetFieldText(ResultField, std::string_view) override {}
    void ReportNoValue(std::string_view) override { noValue = true; }
    void ReportNote(std::string_view) override {}
};

// ---- exact rationals -------------------------------------------------------

using ::orvanta::test::Q;

struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, 4096); }
    explicit Big(double d) : Big() { mpfr_set_d(v, d, MPFR_RNDN); }  // exact for floats
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

// ---- correct rounding ---------------------------------------------------------

// What a result should be: a float, no value (beyond the float range or a zero
// divisor), or undecided where an enclosure holds a rounding boundary.
struct Want {
    enum Kind { Value, NoValue, Undecided } kind;
    float value = 0;
};

constexpr double kTop = static_cast<double>(FLT_MAX) + 0x1p103;  // rounds to infinity

// The boundary between f and its neighbour towards dir, exact in a double.
double Boundary(float f, float dir)
{
    const float next = std::nextafter(f, dir);
    if (std::isinf(next)) return next > 0 ? kTop : -kTop;
    return (static_cast<double>(f) + static_cast<double>(next)) / 2;
}

int g_ties = 0;  // exact values found halfway between two floats

int Compare(const Q& q, double d)
{
    const Q b(d);
    return mpq_cmp(q.get(), b.get());
}

bool Even(float f) { return (std::bit_cast<std::uint32_t>(f) & 1u) == 0; }

// The float nearest to q, ties to even: a first guess from 4096 bits, then
// moved until q lies between the boundaries on either side, compared exactly.
Want RoundExact(const Q& q)
{
    Big approx;
    mpfr_set_q(approx.v, q.get(), MPFR_RNDN);
    float f = mpfr_get_flt(approx.v, MPFR_RNDN);
    if (std::isinf(f)) f = std::copysign(FLT_MAX, f);
    for (;;) {
        const int below = Compare(q, Boundary(f, -HUGE_VALF));
        if (below < 0 || (below == 0 && !Even(f))) {
            if (f == -FLT_MAX) return {Want::NoValue};
            f = std::nextafter(f, -HUGE_VALF);
            continue;
        }
        const int above = Compare(q, Boundary(f, HUGE_VALF));
        if (above > 0 || (above == 0 && !Even(f))) {
            if (f == FLT_MAX) return {Want::NoValue};
            f = std::nextafter(f, HUGE_VALF);
            continue;
        }
        if (f == 0 && mpq_sgn(q.get()) < 0) f = -0.0f;
        if (below == 0 || above == 0) ++g_ties;
        return {Want::Value, f};
    }
}

// ---- exact rationals for whole n -------------------------------------------

// The present and future value of a periodic value of 1, exactly.
struct ExactFactors {
    Q P, S;
};

// From the payments themselves, for a whole n.
ExactFactors SeriesFactors(SeriesKind cat, PayTiming pay, float i, float h, int n)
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
    return {P, S};
}

Want ExactTimes(float x, const Q& factor) { return RoundExact(Q(x) * factor); }
Want ExactDivided(float x, const Q& factor)
{
    if (factor.IsZero()) return {Want::NoValue};
    return RoundExact(Q(x) / factor);
}

// ---- enclosures of the closed forms, for n huge or not whole ---------------

// [lo, hi] at 4096 bits, every operation rounded outwards.
class Iv {
public:
    Iv() = default;
    explicit Iv(double d)
    {
        mpfr_set_d(m_lo.v, d, MPFR_RNDD);
        mpfr_set_d(m_hi.v, d, MPFR_RNDU);
    }
    Iv(const Iv& o) { *this = o; }
    Iv& operator=(const Iv& o)
    {
        mpfr_set(m_lo.v, o.m_lo.v, MPFR_RNDD);
        mpfr_set(m_hi.v, o.m_hi.v, MPFR_RNDU);
        return *this;
    }
    friend Iv operator+(const Iv& a, const Iv& b)
    {
        Iv r;
        mpfr_add(r.m_lo.v, a.m_lo.v, b.m_lo.v, MPFR_RNDD);
        mpfr_add(r.m_hi.v, a.m_hi.v, b.m_hi.v, MPFR_RNDU);
        return r;
    }
    friend Iv operator-(const Iv& a, const Iv& b)
    {
        Iv r;
        mpfr_sub(r.m_lo.v, a.m_lo.v, b.m_hi.v, MPFR_RNDD);
        mpfr_sub(r.m_hi.v, a.m_hi.v, b.m_lo.v, MPFR_RNDU);
        return r;
    }
    friend Iv operator*(const Iv& a, const Iv& b) { return Corners(a, b, mpfr_mul); }
    friend Iv operator/(const Iv& a, const Iv& b) { return Corners(a, b, mpfr_div); }
    // x^y for a positive x and a point y: monotonic in x.
    Iv Pow(double y) const
    {
        Iv r;
        Big e(y);
        mpfr_pow(r.m_lo.v, y >= 0 ? m_lo.v : m_hi.v, e.v, MPFR_RNDD);
        mpfr_pow(r.m_hi.v, y >= 0 ? m_hi.v : m_lo.v, e.v, MPFR_RNDU);
        return r;
    }
    bool HasZero() const { return mpfr_sgn(m_lo.v) <= 0 && mpfr_sgn(m_hi.v) >= 0; }
    mpfr_ptr Lo() { return m_lo.v; }
    mpfr_ptr Hi() { return m_hi.v; }
    bool Positive() const { return mpfr_sgn(m_lo.v) > 0; }

    // Both ends round to one float: that is the exact value's rounding.
    Want Rounded() const
    {
        const float lo = mpfr_get_flt(m_lo.v, MPFR_RNDN);
        const float hi = mpfr_get_flt(m_hi.v, MPFR_RNDN);
        if (std::isinf(lo) && lo == hi) return {Want::NoValue};
        if (lo == hi && !std::isinf(lo) && !std::isnan(lo)) return {Want::Value, lo};
        return {Want::Undecided};
    }

private:
    template <typename F>
    static Iv Corners(const Iv& a, const Iv& b, F f)
    {
        Iv r;
        bool first = true;
        Big t;
        for (mpfr_srcptr x : {a.m_lo.v, a.m_hi.v}) {
            for (mpfr_srcptr y : {b.m_lo.v, b.m_hi.v}) {
                f(t.v, x, y, MPFR_RNDD);
                if (first || mpfr_less_p(t.v, r.m_lo.v)) mpfr_set(r.m_lo.v, t.v, MPFR_RNDD);
                f(t.v, x, y, MPFR_RNDU);
                if (first || mpfr_greater_p(t.v, r.m_hi.v)) mpfr_set(r.m_hi.v, t.v, MPFR_RNDU);
                first = false;
            }
        }
        return r;
    }
    Big m_lo, m_hi;
};

struct ClosedFactorsIv {
    Iv P, S;
};

// P and S factors for positive bases, i > 0, h != i.
ClosedFactorsIv ClosedFactors(SeriesKind cat, PayTiming pay, float i, float h, float n)
{
    const Iv one(1), q = one + Iv(i), g = one + Iv(h);
    const Iv qn = q.Pow(n), gn = g.Pow(n);
    Iv S;
    switch (cat) {
        case SeriesKind::Equ: S = (qn - one) / Iv(i); break;
        case SeriesKind::Def: S = ((qn - one) / Iv(i) - Iv(n)) / Iv(i); break;
        case SeriesKind::Rat: S = (gn - qn) / (g - q); break;
    }
    if (pay == PayTiming::Beg) S = S * q;
    return {S / qn, S};
}

Want EnclosedTimes(float x, const Iv& factor) { return (Iv(x) * factor).Rounded(); }
Want EnclosedDivided(float x, const Iv& factor)
{
    if (factor.HasZero()) return {Want::Undecided};
    return (Iv(x) / factor).Rounded();
}

// ---- the comparison ---------------------------------------------------------

struct Tally {
    int cases = 0;
    int undecided = 0;
    std::int64_t worst = 0;
    void Note(float got, float want)
    {
        const std::int64_t d = UlpsApart(got, want);
        EXPECT_EQ(d, 0) << got << " against " << want;
        worst = std::max(worst, d);
    }
};

Tally g_tally;

// For the record: how many cases ran, how many the enclosures left undecided,
// and the largest error seen.
struct Report {
    Report() { g_tally = {}; }
    ~Report()
    {
        std::printf("compared %d cases (%d undecided by the reference); largest error %lld units "
                    "in the last place\n",
                    g_tally.cases, g_tally.undecided, static_cast<long long>(g_tally.worst));
    }
};

// The reference of one case: what a given value times, or divided by, the
// factor of P or of S rounds to.
struct Reference {
    std::function<Want(float, bool)> times;    // x * factor of P (true) or S
    std::function<Want(float, bool)> divided;  // x / factor of P (true) or S
};

// Runs one value conversion and checks every stored result against the
// reference; step 1 is checked from the periodic value step 0 stored.
void CheckConversion(CalcState state, const Reference& ref)
{
    ++g_tally.cases;
    Sink sink;
    const CalcState before = state;
    const CalcOutcome outcome = Calculate(state, Mode::ValueConversion, sink);
    // Where the two results are stored, in step order.
    const std::vector<CaseResult> results = test::ExpectedResults(before.Cat, before.Val);
    const float firstStored = state.Value(results.at(0).quantity);
    const float secondStored = state.Value(results.at(1).quantity);
    Want first{Want::NoValue}, second{Want::NoValue};
    switch (before.Val) {
        case BaseValue::M:
            first = ref.times(before.Periodic(), true);
            second = ref.times(before.Periodic(), false);
            break;
        case BaseValue::P:
        case BaseValue::S: {
            const bool fromP = before.Val == BaseValue::P;
            first = ref.divided(fromP ? before.P : before.S, fromP);
            if (first.kind != Want::Value) break;
            const float periodic = outcome == CalcOutcome::Written ? firstStored : first.value;
            second = ref.times(periodic, !fromP);
            break;
        }
    }
    if (first.kind == Want::Undecided || (first.kind == Want::Value && second.kind == Want::Undecided)) {
        ++g_tally.undecided;
        return;
    }
    const bool exists = first.kind == Want::Value && second.kind == Want::Value;
    ASSERT_EQ(outcome, exists ? CalcOutcome::Written : CalcOutcome::NoValue)
        << (exists ? "no value where one exists" : "a value where none exists");
    if (!exists) return;
    g_tally.Note(firstStored, first.value);
    g_tally.Note(secondStored, second.value);
}

Reference ExactReference(const ExactFactors& f)
{
    return {[&f](float x, bool p) { return ExactTimes(x, p ? f.P : f.S); },
            [&f](float x, bool p) { return ExactDivided(x, p ? f.P : f.S); }};
}

Reference EnclosedReference(const ClosedFactorsIv& f)
{
    return {[&f](float x, bool p) { return EnclosedTimes(x, p ? f.P : f.S); },
            [&f](float x, bool p) { return EnclosedDivided(x, p ? f.P : f.S); }};
}

// n = -log1p(-i C / (R q^b)) / log1p(i), b = 1 for payments at the start: the
// periods after which the discounted returns equal the investment.
void CheckPayback(CalcState state)
{
    ++g_tally.cases;
    Sink sink;
    const CalcState before = state;
    const CalcOutcome outcome = Calculate(state, Mode::PaybackPeriod, sink);
    Want want{Want::NoValue};
    const Q i(before.i), C(before.C), R(before.R), one(1);
    if (!R.IsZero()) {
        if (i.IsZero()) {
            want = RoundExact(C / R);
        } else {
            Q x = i * C / R;
            if (before.PayP == PayTiming::Beg) x = x / (one + i);
            const Q arg = one - x;  // the argument of the logarithm
            if (mpq_sgn(arg.get()) > 0) {
                // -log(arg) / log1p(i), enclosed: log is increasing.
                Big lo, hi, a, li;
                mpfr_set_q(a.v, arg.get(), MPFR_RNDD);
                mpfr_log(hi.v, a.v, MPFR_RNDD);
                mpfr_set_q(a.v, arg.get(), MPFR_RNDU);
                mpfr_log(lo.v, a.v, MPFR_RNDU);
                mpfr_neg(lo.v, lo.v, MPFR_RNDD);  // -log(arg) >= lo
                mpfr_neg(hi.v, hi.v, MPFR_RNDU);
                Big l1, l2;
                mpfr_log1p(l1.v, Big(before.i).v, MPFR_RNDD);
                mpfr_log1p(l2.v, Big(before.i).v, MPFR_RNDU);
                Iv num, den;
                mpfr_set(num.Lo(), lo.v, MPFR_RNDD);
                mpfr_set(num.Hi(), hi.v, MPFR_RNDU);
                mpfr_set(den.Lo(), l1.v, MPFR_RNDD);
                mpfr_set(den.Hi(), l2.v, MPFR_RNDU);
                want = den.HasZero() ? Want{Want::Undecided} : (num / den).Rounded();
            }
        }
    }
    if (want.kind == Want::Undecided) {
        ++g_tally.undecided;
        return;
    }
    ASSERT_EQ(outcome, want.kind == Want::Value ? CalcOutcome::Written : CalcOutcome::NoValue)
        << (want.kind == Want::Value ? "no value where one exists" : "a value where none exists");
    if (want.kind == Want::Value) g_tally.Note(state.n, want.value);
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

using ::orvanta::test::ValueState;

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
    // One or two periods at rates of few bits: P (1 + i) and the like often lie
    // exactly halfway between two floats.
    {"exact midpoints", 30,
     [](Inputs& in, float& i, int& n, float& h) {
         const float rates[] = {0.5f, 0.25f, 1.5f, 0.75f, 0.125f};
         i = rates[in.Whole(0, 4)];
         n = in.Whole(1, 2);
         h = in.Whole(0, 1) ? 0.5f * i : in.Uniform(-0.1f, 0.3f);
     }},
};

TEST(ExactReference, WholePeriodsAgainstTheSumOfThePayments)
{
    const Report report;
    g_ties = 0;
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
                        CalcState s = ValueState(cat, pay, val, 0, i, static_cast<float>(n), h);
                        in.SetGiven(s);
                        const ExactFactors ref = SeriesFactors(cat, pay, i, h, n);
                        SCOPED_TRACE(testing::Message()
                                     << "Cat " << int(cat) << " PayV " << int(pay) << " Val "
                                     << int(val) << " i " << i << " n " << n << " h " << h);
                        CheckConversion(s, ExactReference(ref));
                        if (testing::Test::HasFatalFailure()) return;
                    }
    }
    std::printf("%d exact values halfway between two floats, each rounded to the even one\n",
                g_ties);
    EXPECT_GT(g_ties, 0) << "the midpoint family no longer reaches a tie";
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
                        CalcState s = ValueState(cat, pay, val, 0, i, n, h);
                        in.SetGiven(s);
                        const ClosedFactorsIv ref = ClosedFactors(cat, pay, i, h, n);
                        SCOPED_TRACE(testing::Message()
                                     << "Cat " << int(cat) << " PayV " << int(pay) << " Val "
                                     << int(val) << " i " << i << " n " << n << " h " << h);
                        CheckConversion(s, EnclosedReference(ref));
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

// ---- beyond every exponent range: the limits, with bounds in log space -------

// q^n exactly, for a whole n >= 0 of moderate size.
Q Power(const Q& q, unsigned long n)
{
    Q r;
    mpz_pow_ui(mpq_numref(r.get()), mpq_numref(q.get()), n);
    mpz_pow_ui(mpq_denref(r.get()), mpq_denref(q.get()), n);
    return r;
}

// log2 of a positive double; inputs here are far from its limits.
double Lb(double x) { return std::log2(x); }

// Rows where (1 + i)^n or (1 + h)^n lies far beyond the exponent range of any
// floating-point library (and of a 32-bit exponent above all). Each expected
// value follows from the closed form by a bound whose margin dwarfs the
// rounding of the doubles it is computed in.
struct AsymptoticRow {
    const char* name;
    SeriesKind cat;
    BaseValue val;
    float given, i, n, h;
    // The expected first and second step, from the stored inputs.
    std::function<void(const AsymptoticRow&, Want&, Want&)> expect;
};

constexpr double kZeroBelow = -150;  // log2 of half the smallest subnormal

const AsymptoticRow kAsymptotic[] = {
    // A = S (h - i) / ((1 + h)^n - (1 + i)^n) <= 2 S (h - i) / (1 + h)^n, so
    // log2 A <= log2 S + log2 (h - i) - n log2 (1 + h) + 1, some -8E+18: A is
    // +0, and P = A (...) from the stored A is exactly 0.
    {"RatHugePeriodsFromS", SeriesKind::Rat, BaseValue::S, 100, 0.05f, 1e20f, 0.06f,
     [](const AsymptoticRow& r, Want& first, Want& second) {
         const double bound = Lb(r.given) + Lb(double{r.h} - r.i) - r.n * Lb(1 + double{r.h}) + 1;
         ASSERT_LT(bound, kZeroBelow);
         first = {Want::Value, 0};
         second = {Want::Value, 0};
     }},
    {"RatHugePeriodsFromZeroP", SeriesKind::Rat, BaseValue::P, 0, 0.05f, 1e20f, 0.06f,
     [](const AsymptoticRow&, Want& first, Want& second) {
         first = {Want::Value, 0};  // 0 times a finite factor
         second = {Want::Value, 0};
     }},
    // U = P i (1 + i)^n / (((1 + i)^n - 1) / i - n) <= 2 P i^2 once (1 + i)^n
    // exceeds 2 (1 + i n): log2 U <= -149 + 2 log2 0.03 + 1, about -158.
    {"DefHugePeriodsSmallestP", SeriesKind::Def, BaseValue::P, 0x1p-149f, 0.03f, 3.40282347e38f, 0,
     [](const AsymptoticRow& r, Want& first, Want& second) {
         const double bound = Lb(r.given) + 2 * Lb(r.i) + 1;
         ASSERT_LT(bound, kZeroBelow);
         ASSERT_GT(r.n * Lb(1 + double{r.i}), Lb(2 * (1 + double{r.i} * r.n)));
         first = {Want::Value, 0};
         second = {Want::Value, 0};
     }},
    // P = A ((g/q)^n - 1) / (g - q) with g = 1 + h > q = 1 + i and n < 0:
    // (g/q)^n < 2^-1E+18, so P = -A / (g - q) (1 - e) rounds as -A / (g - q)
    // unless that is a tie, which the row rules out. S = A (g^n - q^n) / (g - q)
    // <= A q^n / (g - q) in magnitude, below 2^-7E+18: -0.
    {"RatHugeNegativePeriods", SeriesKind::Rat, BaseValue::M, 100, 0.05f, -1e20f, 0.06f,
     [](const AsymptoticRow& r, Want& first, Want& second) {
         ASSERT_LT(r.n * (Lb(1 + double{r.h}) - Lb(1 + double{r.i})), -1e6);
         const Q limit = Q(0) - Q(r.given) / (Q(r.h) - Q(r.i));
         first = RoundExact(limit);
         ASSERT_EQ(g_ties, 0) << "the limit must not be a tie";
         ASSERT_LT(Lb(r.given) + r.n * Lb(1 + double{r.i}) - Lb(double{r.h} - r.i), kZeroBelow);
         second = {Want::Value, -0.0f};
     }},
    // The same beyond a 32-bit exponent only: (1 + i)^n near 2^-1.4E+10.
    {"RatNegativePeriodsBeyond32Bits", SeriesKind::Rat, BaseValue::M, 100, 0.05f, -1e12f, 0.06f,
     [](const AsymptoticRow& r, Want& first, Want& second) {
         ASSERT_LT(r.n * (Lb(1 + double{r.h}) - Lb(1 + double{r.i})), -1e6);
         first = RoundExact(Q(0) - Q(r.given) / (Q(r.h) - Q(r.i)));
         ASSERT_EQ(g_ties, 0) << "the limit must not be a tie";
         second = {Want::Value, -0.0f};
     }},
    // 1 + h = -(1 + i) with n even: (1 + h)^n = (1 + i)^n exactly, so the
    // factors of P and S, and the results, are exactly 0 (computed here from
    // the exact powers).
    {"RatOppositeBasesEvenN", SeriesKind::Rat, BaseValue::M, 100, 0.5f, 2470, -2.5f,
     [](const AsymptoticRow& r, Want& first, Want& second) {
         const Q one(1), q = one + Q(r.i), g = one + Q(r.h);
         const auto n = static_cast<unsigned long>(r.n);
         const Q diff = Power(g, n) - Power(q, n);
         ASSERT_TRUE(diff.IsZero());
         first = RoundExact(Q(r.given) * diff / ((g - q) * Power(q, n)));
         second = RoundExact(Q(r.given) * diff / (g - q));
     }},
};

TEST(ExactReference, FamiliesBeyondTheExponentRange)
{
    for (const AsymptoticRow& row : kAsymptotic) {
        SCOPED_TRACE(row.name);
        g_ties = 0;
        Want first{Want::NoValue}, second{Want::NoValue};
        row.expect(row, first, second);
        if (testing::Test::HasFatalFailure()) return;
        CalcState s = ValueState(row.cat, PayTiming::End, row.val, row.given, row.i, row.n, row.h);
        Sink sink;
        ASSERT_EQ(Calculate(s, Mode::ValueConversion, sink), CalcOutcome::Written);
        const float gotFirst = row.val == BaseValue::M ? s.P : s.Periodic();
        const float gotSecond = row.val == BaseValue::S ? s.P : s.S;
        ASSERT_EQ(first.kind, Want::Value);
        ASSERT_EQ(second.kind, Want::Value);
        EXPECT_EQ(UlpsApart(gotFirst, first.value), 0) << gotFirst << " against " << first.value;
        EXPECT_EQ(UlpsApart(gotSecond, second.value), 0) << gotSecond << " against " << second.value;
        EXPECT_EQ(std::signbit(gotSecond), std::signbit(second.value));
    }
}

}  // namespace
}  // namespace orvanta::core
