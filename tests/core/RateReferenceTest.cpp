// SolveRate against references that share none of its arithmetic. For a whole
// n, the relation is a polynomial in y = 1 + i built from the payments
// themselves, in exact rationals: Sturm's theorem counts its rates, and the
// one rate is rounded by exact signs of its square-free part at the midpoints
// between floats. For n fractional or huge, the closed forms at 4096 bits
// check that a shown rate has a sign change across the midpoints beside it,
// and that a scan finds no rate where none is reported.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/reference/ExactRational.h"
#include "core/Rate.h"
#include "tests/reference/RateCheck.h"
#include "tests/core/RateInputs.h"

namespace orvanta::core {
namespace {

// ---- exact polynomials ------------------------------------------------------------------------

using ::orvanta::test::Q;

using Poly = std::vector<Q>;  // low power first, no zero leading coefficient

// Keeps the Poly rule that back() is nonzero, so size() - 1 is the degree and the zero polynomial
// is the empty vector. Division, the gcd loop and the leading signs below rely on it.
void Trim(Poly& p)
{
    while (!p.empty() && p.back().Sign() == 0) p.pop_back();
}

// A constant or an empty p gives the empty polynomial.
Poly Derivative(const Poly& p)
{
    Poly d;
    for (std::size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * Q(static_cast<double>(k)));
    Trim(d);
    return d;
}

// a = q b + r; returns r, sets q.
Poly DivMod(Poly a, const Poly& b, Poly* quotient)
{
    // b must not be empty, since its leading coefficient is the divisor. When a has the lower
    // degree the quotient is empty and a itself is the remainder.
    Poly q(a.size() >= b.size() ? a.size() - b.size() + 1 : 0);
    while (a.size() >= b.size() && !a.empty()) {
        const std::size_t shift = a.size() - b.size();
        const Q f = a.back() / b.back();
        q[shift] = f;
        for (std::size_t k = 0; k < b.size(); ++k) a[shift + k] = a[shift + k] - f * b[k];
        // The leading term cancels exactly in rationals, so it is dropped without a test. Trim
        // then removes further terms that happened to cancel, and the next shift may fall by more
        // than one.
        a.pop_back();
        Trim(a);
    }
    if (quotient) *quotient = q;
    return a;
}

// Euclid's algorithm. The result is not scaled to a leading 1 and may have a negative leading
// coefficient, so a caller must not rely on the sign of anything divided by it.
Poly Gcd(Poly a, Poly b)
{
    while (!b.empty()) {
        Poly r = DivMod(a, b, nullptr);
        a = b;
        b = r;
    }
    return a;
}

// Horner's rule in exact rationals, so 0 means that y is a root and not merely close to one. The
// empty polynomial gives 0 for any y.
int SignAt(const Poly& p, const Q& y)
{
    Q v(0);
    for (std::size_t k = p.size(); k-- > 0;) v = v * y + p[k];
    return v.Sign();
}

std::vector<Poly> SturmChain(const Poly& p)
{
    std::vector<Poly> chain{p, Derivative(p)};
    while (!chain.back().empty()) {
        Poly r = DivMod(chain[chain.size() - 2], chain.back(), nullptr);
        for (Q& c : r) c = Q(0) - c;
        if (r.empty()) break;
        chain.push_back(r);
    }
    return chain;
}

// The sign changes along a chain, from each member's sign.
template <class SignOf>
int Variations(const std::vector<Poly>& chain, SignOf signOf)
{
    int v = 0, last = 0;
    for (const Poly& s : chain) {
        if (s.empty()) continue;
        const int sign = signOf(s);
        if (sign == 0) continue;
        if (last != 0 && sign != last) ++v;
        last = sign;
    }
    return v;
}

// Distinct roots on y > 0 by Sturm's theorem; p(0) != 0.
int SturmCount(const Poly& p)
{
    const std::vector<Poly> chain = SturmChain(p);
    return Variations(chain, [](const Poly& s) { return s.front().Sign(); }) -
           Variations(chain, [](const Poly& s) { return s.back().Sign(); });
}

using Inputs = test::RateInputs;
using test::StateOf;

// The relation times a positive power of y, from the payments: X, (t - 1) X
// or X a^(t-1) at the end of period t (期首: one period earlier).
Poly PaymentPolynomial(const Inputs& in)
{
    // n must be whole and not negative. The highest power used is n, and the spare places are
    // trimmed at the end.
    const int n = static_cast<int>(in.n);
    Poly p(static_cast<std::size_t>(n) + 2, Q(0));
    if (in.known == KnownPair::PS) {
        p[static_cast<std::size_t>(n)] = Q(in.P);
        // Subtracts instead of assigning because for n = 0 both terms share p[0], which must
        // become P - S.
        p[0] = p[0] - Q(in.S);
    } else {
        Q payment(in.cat == SeriesKind::Def ? 0.0 : in.X);
        // The sum 1 + h is formed in rationals, so the growth factor carries no float rounding.
        const Q a = Q(1) + Q(in.h);
        for (int t = 1; t <= n; ++t) {
            // Each payment is carried to the end of period n, which multiplies the P relation by
            // y^n. With P = 1, X = 4, n = 2, h = -2 and payment at the end, the payments 4 and -4
            // give 4y - 4 - y^2 = -(y - 2)^2.
            const int e = n - t + (in.pay == PayTiming::Beg ? 1 : 0);
            p[static_cast<std::size_t>(e)] = p[static_cast<std::size_t>(e)] + payment;
            if (in.cat == SeriesKind::Def) payment = payment + Q(in.X);
            if (in.cat == SeriesKind::Rat) payment = payment * a;
        }
        const std::size_t known = in.known == KnownPair::PM ? static_cast<std::size_t>(n) : 0;
        // Also a subtraction: with payment at the beginning, the first payment already stands at
        // y^n, where P belongs.
        p[known] = p[known] - Q(in.known == KnownPair::PM ? in.P : in.S);
    }
    Trim(p);
    return p;
}

// Numbers the floats in ascending order, so that neighbours differ by 1 and a search can bisect
// over integers. Both zeros get key 0.
std::int64_t Key(float x)
{
    const auto b = std::bit_cast<std::uint32_t>(x);
    return b >> 31 ? -static_cast<std::int64_t>(b & 0x7fffffffu) : static_cast<std::int64_t>(b);
}

// Inverse of Key, except that key 0 gives +0 and -0 is never returned.
float FromKey(std::int64_t k)
{
    return std::bit_cast<float>(k < 0 ? static_cast<std::uint32_t>(-k) | 0x80000000u
                                      : static_cast<std::uint32_t>(k));
}

// Exact for neighbouring floats: their midpoint needs only one bit more than a float holds, which
// a double has.
double Between(float a, float b) { return (static_cast<double>(a) + b) / 2; }

// i has a meaning only when status is One.
struct Expected {
    RateStatus status;
    float i = 0;
};

// Each listed rate of a NotUnique case: ascending, each with a root of the
// square-free part within its rounding interval (ties to even), and one for
// every distinct root. Returns false where the check fails.
bool ListedRatesHold(const Inputs& in, const std::vector<float>& rates)
{
    Poly p = PaymentPolynomial(in);
    if (p.empty()) return rates.empty();
    while (p.front().Sign() == 0) p.erase(p.begin());
    Poly simple;
    DivMod(p, Gcd(p, Derivative(p)), &simple);
    Trim(simple);
    if (static_cast<int>(rates.size()) != SturmCount(p)) return false;
    for (std::size_t k = 0; k < rates.size(); ++k) {
        const float x = rates[k];
        if (!(x > -1) || !std::isfinite(x) || (k > 0 && !(rates[k - 1] < x))) return false;
        const double lo = Between(std::nextafter(x, -HUGE_VALF), x);
        const double hi = x == FLT_MAX ? static_cast<double>(FLT_MAX) + 0x1p103
                                       : Between(x, std::nextafter(x, HUGE_VALF));
        const int sl = SignAt(simple, Q(1) + Q(lo)), sh = SignAt(simple, Q(1) + Q(hi));
        const bool even = (std::bit_cast<std::uint32_t>(x) & 1u) == 0;
        const bool within = (sl != 0 && sh != 0 && sl == -sh) || (sl == 0 && even) ||
                            (sh == 0 && even);
        if (!within) return false;
    }
    return true;
}

Expected ExactReference(const Inputs& in)
{
    Poly p = PaymentPolynomial(in);
    // With no term left the relation holds at any rate.
    if (p.empty()) return {RateStatus::NotUnique};
    while (p.front().Sign() == 0) p.erase(p.begin());  // y = 0 is no rate
    const int roots = SturmCount(p);
    if (roots == 0) return {RateStatus::None};
    if (roots > 1) return {RateStatus::NotUnique};
    Poly simple;
    // Dividing by the gcd with the derivative keeps each root but makes it simple, so the sign
    // changes even at a tangent root. -(y - 2)^2 becomes y/2 - 1, negative below 2 and positive
    // above.
    DivMod(p, Gcd(p, Derivative(p)), &simple);
    Trim(simple);
    // Taken from the quotient, because dividing by the gcd may have flipped the sign. With one
    // positive root, this is the sign everywhere above it, and the opposite holds between y = 0
    // and the root.
    const int above = simple.back().Sign();
    auto sign = [&](double m) { return SignAt(simple, Q(1) + Q(m)); };
    // The first float whose upper rounding boundary is not below the root.
    const std::int64_t low = Key(-1.0f), high = Key(FLT_MAX);
    // FLT_MAX has no finite successor, so its boundary is half a step further on: the step there
    // is 2^104, hence 2^103.
    auto upper = [&](std::int64_t k) {
        return k == high ? static_cast<double>(FLT_MAX) + 0x1p103
                         : Between(FromKey(k), FromKey(k + 1));
    };
    if (sign(upper(high)) == -above) return {RateStatus::None};
    // Invariant: the boundary of lo lies below the root, that of hi does not. low - 1 is only a
    // sentinel and is never evaluated. About 3.2E+9 keys need at most 32 halvings.
    std::int64_t lo = low - 1, hi = high;
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (sign(upper(mid)) == -above ? lo : hi) = mid;
    }
    std::int64_t k = hi;
    // A root exactly on the boundary goes to the neighbour with an even last bit. FLT_MAX is odd,
    // so a tie there moves past high and is refused below.
    if (sign(upper(k)) == 0 && (std::bit_cast<std::uint32_t>(FromKey(k)) & 1u)) ++k;  // a tie
    // A root that rounds to -1 or beyond FLT_MAX is not reported as a rate.
    if (k == low || k > high) return {RateStatus::None};
    return {RateStatus::One, FromKey(k)};
}

// Every rate of a relation with finitely many, ascending, each correctly
// rounded to single precision: the j-th is the first float whose upper
// rounding boundary has j distinct roots at or below it, by Sturm counts on
// (0, 1 + boundary]. Nothing where one rounds to -1 or beyond the range.
std::optional<std::vector<float>> ExactRates(const Inputs& in)
{
    Poly p = PaymentPolynomial(in);
    if (p.empty()) return std::nullopt;
    while (p.front().Sign() == 0) p.erase(p.begin());
    const std::vector<Poly> chain = SturmChain(p);
    const int atZero = Variations(chain, [](const Poly& s) { return s.front().Sign(); });
    const std::int64_t low = Key(-1.0f), high = Key(FLT_MAX);
    auto boundary = [&](std::int64_t k) {
        return Q(1) + Q(k == high ? static_cast<double>(FLT_MAX) + 0x1p103
                                  : Between(FromKey(k), FromKey(k + 1)));
    };
    auto below = [&](std::int64_t k) {
        const Q y = boundary(k);
        return atZero - Variations(chain, [&](const Poly& s) { return SignAt(s, y); });
    };
    const int roots = SturmCount(p);
    std::vector<float> rates;
    for (int j = 1; j <= roots; ++j) {
        std::int64_t lo = low - 1, hi = high;  // below(hi) >= j, below(lo) < j
        if (below(hi) < j) return std::nullopt;
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (below(mid) >= j ? hi : lo) = mid;
        }
        std::int64_t k = hi;
        // A root on the boundary itself rounds to the even float.
        if (SignAt(p, boundary(k)) == 0 && (std::bit_cast<std::uint32_t>(FromKey(k)) & 1u)) ++k;
        if (k == low || k > high) return std::nullopt;
        rates.push_back(FromKey(k));
    }
    return rates;
}

float Next(float x, float toward) { return std::nextafter(x, toward); }

// Nine significant digits identify a float uniquely, so a failing case can be rebuilt from its
// message.
std::string Describe(const Inputs& in)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "cat=%d pay=%d known=%d P=%.9g X=%.9g S=%.9g n=%.9g h=%.9g",
                  static_cast<int>(in.cat), static_cast<int>(in.pay), static_cast<int>(in.known),
                  in.P, in.X, in.S, in.n, in.h);
    return buf;
}

// A known value that puts a rate near i0: the relation's other side in double.
float KnownFor(const Inputs& in, double i0)
{
    // Rounding here does no harm: the value only aims the case, and the checks judge the float
    // actually stored. An i0 of 0, or equal to h for 等比, divides 0 by 0, so callers test the
    // result for being finite.
    const double y = 1 + i0, yn = std::pow(y, in.n);
    if (in.known == KnownPair::PS) return static_cast<float>(in.P * yn);
    double f = 0;
    switch (in.cat) {
        case SeriesKind::Equ: f = (yn - 1) / i0; break;
        case SeriesKind::Def: f = ((yn - 1) / i0 - in.n) / i0; break;
        case SeriesKind::Rat: {
            const double a = 1 + static_cast<double>(in.h);
            f = (std::pow(a, in.n) - yn) / (a - y);
            break;
        }
    }
    // Up to here f is the sum at the end of period n for X = 1. For 等価 with n = 2 and i0 = 0.5 it
    // is 1.25 / 0.5 = 2.5; payment at the beginning makes it 3.75, and division by y^n = 2.25
    // turns either into a present value.
    if (in.pay == PayTiming::Beg) f *= y;
    if (in.known == KnownPair::PM) f /= yn;
    return static_cast<float>(in.X * f);
}

// Counts what SolveRate reported, not what was expected.
struct Tally {
    int cases = 0, one = 0, none = 0, notUnique = 0, undecided = 0;
    void Count(RateStatus s)
    {
        ++cases;
        one += s == RateStatus::One;
        none += s == RateStatus::None;
        notUnique += s == RateStatus::NotUnique;
        undecided += s == RateStatus::Undecided;
    }
};

constexpr SeriesKind kCats[] = {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat};
constexpr PayTiming kPays[] = {PayTiming::End, PayTiming::Beg};
constexpr KnownPair kKnowns[] = {KnownPair::PM, KnownPair::PS, KnownPair::MS};

// Whole n up to 14: the exact reference decides everything.
TEST(RateReference, WholePeriodsAgainstExactPolynomials)
{
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> periods(0, 14);
    Tally tally;
    int listed = 0;
    auto check = [&](const Inputs& in) {
        const Expected want = ExactReference(in);
        const RateRoots got = SolveRate(StateOf(in));
        tally.Count(got.status);
        ASSERT_EQ(got.status, want.status) << Describe(in);
        if (want.status == RateStatus::One) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got.i), std::bit_cast<std::uint32_t>(want.i))
                << Describe(in) << " got " << got.i << " want " << want.i;
        }
        if (got.status == RateStatus::NotUnique && !got.every && !got.rates.empty()) {
            ++listed;
            EXPECT_TRUE(ListedRatesHold(in, got.rates)) << Describe(in);
        }
    };
    for (const SeriesKind cat : kCats) {
        for (const PayTiming pay : kPays) {
            for (const KnownPair known : kKnowns) {
                for (int k = 0; k < 90; ++k) {
                    Inputs in{cat, pay, known, 0, 0, 0, static_cast<float>(periods(rng)), 0};
                    in.X = static_cast<float>(unit(rng) < 0.1 ? -(unit(rng) * 50) : unit(rng) * 50);
                    in.P = static_cast<float>(unit(rng) * 500);
                    in.S = static_cast<float>(unit(rng) * 1500);
                    in.h = static_cast<float>(k % 3 == 0 ? -1 - unit(rng) * 2 : unit(rng) - 0.5);
                    const int kind = k % 6;
                    const double i0 = kind == 0   ? unit(rng) * 0.4 - 0.2
                                      : kind == 1 ? std::ldexp(unit(rng) - 0.5, -20)  // by i = 0
                                      : kind == 2 ? in.h + std::ldexp(unit(rng) - 0.5, -18)  // by h
                                      : kind == 3 ? -1 + std::ldexp(unit(rng), -6)  // near -1
                                                  : unit(rng) * 3;
                    if (kind != 4 && in.n > 0) {
                        const float v = KnownFor(in, i0);
                        if (!std::isfinite(v)) continue;
                        (known == KnownPair::PM ? in.P : in.S) = v;
                    }
                    check(in);
                }
                // Exactly on the limit rows: i = 0, and i = h for 等比.
                for (const int n : {1, 2, 5, 12}) {
                    Inputs in{cat, pay, known, 3, 2, 3, static_cast<float>(n), 0.25f};
                    const double f = cat == SeriesKind::Equ   ? n
                                     : cat == SeriesKind::Def ? n * (n - 1) / 2.0
                                                              : n * std::pow(1.25, n - 1);
                    (known == KnownPair::MS ? in.S : in.P) = static_cast<float>(in.X * f);
                    check(in);
                }
            }
        }
    }
    // 1 + h < 0: two rates, one (tangent), or none, by the value at the critical point.
    for (const KnownPair known : {KnownPair::PM, KnownPair::MS}) {
        for (const PayTiming pay : kPays) {
            for (int k = 0; k < 120; ++k) {
                Inputs in{SeriesKind::Rat,
                          pay,
                          known,
                          static_cast<float>(unit(rng) * 4),
                          static_cast<float>(unit(rng) * 8 - 2),
                          static_cast<float>(unit(rng) * 8),
                          static_cast<float>(2 + k % 7),
                          static_cast<float>(-1 - unit(rng) * 3)};
                check(in);
            }
        }
    }
    check({SeriesKind::Rat, PayTiming::End, KnownPair::PM, 1, 4, 0, 2, -2});  // tangent at i = 1
    std::printf("whole n: %d cases, %d one, %d none, %d not unique (%d with their rates listed), "
                "%d undecided\n",
                tally.cases, tally.one, tally.none, tally.notUnique, listed, tally.undecided);
    EXPECT_EQ(tally.undecided, 0);
    EXPECT_GT(listed, 0);
}

// Not unique with finitely many rates: SolveRate lists each, as the exact
// polynomial's roots round. The two rates of the example, a pair
// beside a tangent, and random 等比 series with 1 + h < 0, which turn back.
TEST(RateReference, EveryRateOfANotUniqueCaseIsListed)
{
    std::vector<Inputs> cases{
        {SeriesKind::Rat, PayTiming::End, KnownPair::PM, 0.1f, 1, 0, 2, -3},
        {SeriesKind::Rat, PayTiming::End, KnownPair::PM, 0.5f, 4, 0, 2, -2},
    };
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; cases.size() < 40 && k < 4000; ++k) {
        const Inputs in{SeriesKind::Rat,
                        k % 2 ? PayTiming::Beg : PayTiming::End,
                        k % 4 < 2 ? KnownPair::PM : KnownPair::MS,
                        static_cast<float>(unit(rng) * 4),
                        static_cast<float>(unit(rng) * 8 - 2),
                        static_cast<float>(unit(rng) * 8),
                        static_cast<float>(2 + k % 7),
                        static_cast<float>(-1 - unit(rng) * 3)};
        const auto rates = ExactRates(in);
        if (rates && rates->size() >= 2) cases.push_back(in);
    }
    ASSERT_GE(cases.size(), 20u);
    for (const Inputs& in : cases) {
        const auto want = ExactRates(in);
        ASSERT_TRUE(want && want->size() >= 2) << Describe(in);
        const RateRoots got = SolveRate(StateOf(in));
        EXPECT_EQ(got.status, RateStatus::NotUnique) << Describe(in);
        EXPECT_FALSE(got.every) << Describe(in);
        EXPECT_EQ(got.rates, *want) << Describe(in);
    }
    // The example's two rates, as the rate field shows them.
    const auto example = ExactRates(cases[0]);
    ASSERT_TRUE(example);
    EXPECT_EQ(*example, (std::vector<float>{1.7639319896697998f, 6.236067771911621f}));
}

// Fractional and huge n: a shown rate has its sign change across the midpoints
// beside it; where none is shown, a scan of the relation finds no sign change.
TEST(RateReference, FractionalAndHugePeriodsAgainstClosedForms)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    Tally tally;
    auto check = [&](const Inputs& in) {
        const RateRoots got = SolveRate(StateOf(in));
        tally.Count(got.status);
        if (got.status == RateStatus::One) {
            const float x = got.i;
            const double lo = Between(Next(x, -2), x);
            const double hi = x == FLT_MAX ? static_cast<double>(FLT_MAX) + 0x1p103
                                           : Between(x, Next(x, HUGE_VALF));
            const CalcState state = StateOf(in);
            const int sl = RelationSignAt(state, lo), sh = RelationSignAt(state, hi);
            ASSERT_TRUE(x > -1) << Describe(in);
            ASSERT_TRUE(sl != 0 || sh != 0) << Describe(in);
            if (sl != 0 && sh != 0) {
                ASSERT_EQ(sl, -sh) << Describe(in) << " i=" << x;
            }
            return;
        }
        if (got.status == RateStatus::Undecided) return;
        // A scan over i in (-1, 1E+6), from just above -1.
        int changes = 0, last = 0;
        bool allZero = true;
        for (int k = 0; k <= 600; ++k) {
            const double m = k < 300 ? -1 + std::pow(10.0, -12 + k * 12.0 / 300)
                                     : std::pow(10.0, (k - 300) * 6.0 / 300) - 1 + 1e-9;
            const int s = RelationSignAt(StateOf(in), m);
            if (s != 0) allZero = false;
            if (s != 0 && last != 0 && s != last) ++changes;
            if (s != 0) last = s;
        }
        if (got.status == RateStatus::None) {
            EXPECT_EQ(changes, 0) << Describe(in);
        }
        if (got.status == RateStatus::NotUnique) {
            EXPECT_TRUE(allZero || changes >= 2) << Describe(in);
        }
    };
    for (const SeriesKind cat : kCats) {
        for (const PayTiming pay : kPays) {
            for (const KnownPair known : kKnowns) {
                for (int k = 0; k < 40; ++k) {
                    float n = static_cast<float>(k % 4 == 0 ? unit(rng) : unit(rng) * 60);
                    if (k % 10 == 9) n = static_cast<float>(std::pow(10.0, 5 + unit(rng) * 25));
                    if (std::nearbyint(n) == n && n < 1e5f) n += 0.5f;
                    Inputs in{cat,
                              pay,
                              known,
                              static_cast<float>(unit(rng) * 500),
                              static_cast<float>(unit(rng) * 50),
                              static_cast<float>(unit(rng) * 1500),
                              n,
                              static_cast<float>(unit(rng) - 0.5)};
                    const double i0 = n > 1e5f
                                          ? std::ldexp(unit(rng), -static_cast<int>(std::log2(n)))
                                      : k % 3 == 0 ? std::ldexp(unit(rng) - 0.5, -22)
                                                   : unit(rng) * 0.5 - 0.2;
                    const float v = KnownFor(in, i0);
                    if (std::isfinite(v) && v != 0) (known == KnownPair::PM ? in.P : in.S) = v;
                    check(in);
                }
            }
        }
    }
    std::printf("fractional/huge n: %d cases, %d one, %d none, %d not unique, %d undecided\n",
                tally.cases, tally.one, tally.none, tally.notUnique, tally.undecided);
    // Arb's exponents are unbounded: a^n beyond any floating-point range is decided too.
    EXPECT_EQ(tally.undecided, 0);
}

}  // namespace
}  // namespace orvanta::core
