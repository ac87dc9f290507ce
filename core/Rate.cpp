#include "core/Rate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "core/Formula.h"
#include "core/FormulaTable.h"
#include "core/NumberText.h"
#include "core/exact/Exact.h"
#include "core/exact/Ladder.h"

namespace orvanta::core {
namespace {

// --- The relations, cleared --------------------------------------------------------------------
//
// With y = 1 + i, a = 1 + h, X the periodic value and K the known P (現価と年価)
// or S (年価と終価), each relation times its denominator D is
//   g(y) = y^n (c[n+2] y^2 + c[n+1] y + c[n]) + (c[2] y^2 + c[1] y + c[0]),
// each coefficient a sum of integer multiples of products of two stored values.
// D vanishes only at y = 1 (等価 once, 等差 twice) or at y = a > 0 (等比 once),
// so g has those roots besides the relation's.

enum class F : std::uint8_t { One, X, K, P, S, n, h, An };  // An = a^n

struct Product {
    int k;
    F a, b;
};

struct Slot {
    bool withN;  // the y^n group
    int d;       // the power of y besides
    std::array<Product, 3> sum;
    int count;
};

struct Shape {
    std::array<Slot, 5> slots;
    int count;
};

constexpr Product T(int k, F a, F b = F::One) { return {k, a, b}; }
constexpr Slot N(int d, Product p) { return {true, d, {p}, 1}; }
constexpr Slot N(int d, Product p, Product q) { return {true, d, {p, q}, 2}; }
constexpr Slot N(int d, Product p, Product q, Product r) { return {true, d, {p, q, r}, 3}; }
constexpr Slot C(int d, Product p) { return {false, d, {p}, 1}; }
constexpr Slot C(int d, Product p, Product q) { return {false, d, {p, q}, 2}; }
constexpr Slot C(int d, Product p, Product q, Product r) { return {false, d, {p, q, r}, 3}; }

// [Cat][Pay][PM, MS]
// clang-format off
constexpr Shape kShapes[3][2][2] = {
    {{ // 等価 期末: D = (y - 1) y^n, (y - 1)
        {{N(1, T(-1, F::K)), N(0, T(1, F::X), T(1, F::K)), C(0, T(-1, F::X))}, 3},
        {{N(0, T(1, F::X)), C(1, T(-1, F::K)), C(0, T(1, F::K), T(-1, F::X))}, 3},
     }, { // 等価 期首
        {{N(1, T(1, F::X), T(-1, F::K)), N(0, T(1, F::K)), C(1, T(-1, F::X))}, 3},
        {{N(1, T(1, F::X)), C(1, T(-1, F::X), T(-1, F::K)), C(0, T(1, F::K))}, 3},
    }},
    {{ // 等差 期末: D = (y - 1)^2 y^n, (y - 1)^2
        {{N(2, T(-1, F::K)), N(1, T(2, F::K)), N(0, T(1, F::X), T(-1, F::K)),
          C(1, T(-1, F::n, F::X)), C(0, T(1, F::n, F::X), T(-1, F::X))}, 5},
        {{N(0, T(1, F::X)), C(2, T(-1, F::K)), C(1, T(2, F::K), T(-1, F::n, F::X)),
          C(0, T(1, F::n, F::X), T(-1, F::X), T(-1, F::K))}, 4},
     }, { // 等差 期首
        {{N(2, T(-1, F::K)), N(1, T(1, F::X), T(2, F::K)), N(0, T(-1, F::K)),
          C(2, T(-1, F::n, F::X)), C(1, T(1, F::n, F::X), T(-1, F::X))}, 5},
        {{N(1, T(1, F::X)), C(2, T(-1, F::n, F::X), T(-1, F::K)),
          C(1, T(1, F::n, F::X), T(-1, F::X), T(2, F::K)), C(0, T(-1, F::K))}, 4},
    }},
    {{ // 等比 期末: D = (a - y) y^n, (a - y)
        {{N(1, T(1, F::K)), N(0, T(-1, F::X), T(-1, F::K), T(-1, F::K, F::h)),
          C(0, T(1, F::X, F::An))}, 3},
        {{N(0, T(-1, F::X)), C(1, T(1, F::K)),
          C(0, T(1, F::X, F::An), T(-1, F::K), T(-1, F::K, F::h))}, 3},
     }, { // 等比 期首
        {{N(1, T(1, F::K), T(-1, F::X)), N(0, T(-1, F::K), T(-1, F::K, F::h)),
          C(1, T(1, F::X, F::An))}, 3},
        {{N(1, T(-1, F::X)), C(1, T(1, F::X, F::An), T(1, F::K)),
          C(0, T(-1, F::K), T(-1, F::K, F::h))}, 3},
    }},
};
// clang-format on

// 現価と終価 for every kind: P y^n - S, nothing cleared.
constexpr Shape kCompound{{N(0, T(1, F::P)), C(0, T(-1, F::S))}, 2};

const Shape& ShapeOf(const CalcState& s)
{
    if (s.RKnown == KnownPair::PS) return kCompound;
    const auto c = static_cast<std::size_t>(s.RCat);
    const auto p = static_cast<std::size_t>(s.RPay);
    if (c > 2 || p > 1 || static_cast<std::size_t>(s.RKnown) > 2) std::abort();
    return kShapes[c][p][s.RKnown == KnownPair::PM ? 0 : 1];
}

// The six coefficient slots: index 3 * withN + d.
constexpr int SlotIndex(const Slot& s) { return (s.withN ? 3 : 0) + s.d; }

// --- Bounded double arithmetic -----------------------------------------------------------------
//
// A value and a bound on its distance from the exact value, with the formulas'
// own operations.

using Bd = Formula::Bounded;
using bounded::Add;
using bounded::Mul;

// x^n for an exact exponent n and x within its bound.
Bd Pow(Bd a, double n) { return bounded::Pow(a, {n, 0}); }

// Sign of a bounded value: -1, 0 or 1, or 2 when the bound cannot tell.
int SignOf(Bd x)
{
    if (!std::isfinite(x.value) || !(x.bound < HUGE_VAL)) return 2;
    if (x.bound == 0) return (x.value > 0) - (x.value < 0);
    if (x.value > x.bound) return 1;
    if (x.value < -x.bound) return -1;
    return 2;
}

// --- Balls --------------------------------------------------------------------------------------
//
// Arb balls hold the exact values; exact operations on points stay points, so
// an exact zero shows as a zero ball.

using exact::Ball;
using exact::Rational;

// -1, 0, 1, or 2 when the ball holds zero and more.
int SignOf(const arb_t x)
{
    if (arb_is_zero(x)) return 0;
    if (arb_is_positive(x)) return 1;
    if (arb_is_negative(x)) return -1;
    return 2;
}

void SetDouble(arb_t r, double x) { arb_set_d(r, x); }  // exact

// The ladder's precisions, from the first to the last.
template <typename F>
int OnLadder(F signAt)
{
    for (slong p = exact::kFirstPrecision; p <= exact::kLastPrecision;
         p = exact::NextPrecision(p)) {
        const int sign = signAt(p);
        if (sign != 2) return sign;
    }
    return 2;
}

// --- The relation of one input -----------------------------------------------------------------

struct Relation {
    const Shape* shape;
    double X, K, P, S, n, h;
    bool rat;
    int divisor;             // 0: y - 1 (等価), 1: (y - 1)^2 (等差), 2: a - y (等比), 3: none
    std::array<Bd, 6> coef;  // by slot index, in bounded double
    std::array<bool, 6> used;
};

double Factor(const Relation& r, F f)
{
    switch (f) {
        case F::One: return 1;
        case F::X: return r.X;
        case F::K: return r.K;
        case F::P: return r.P;
        case F::S: return r.S;
        case F::n: return r.n;
        case F::h: return r.h;
        case F::An: break;
    }
    return 0;
}

Relation MakeRelation(const CalcState& s)
{
    Relation r{};
    r.shape = &ShapeOf(s);
    r.X = s.Value(PeriodicQuantity(s.RCat));
    r.K = s.RKnown == KnownPair::PM ? s.P : s.S;
    r.P = s.P;
    r.S = s.S;
    r.n = s.n;
    r.h = s.h;
    r.rat = s.RKnown != KnownPair::PS && s.RCat == SeriesKind::Rat;
    r.divisor = s.RKnown == KnownPair::PS ? 3 : static_cast<int>(s.RCat);
    const Bd a = Add({1, 0}, {r.h, 0});
    const Bd an = r.rat ? Pow(a, r.n) : Bd{1, 0};
    for (std::size_t k = 0; k < 6; ++k) {
        r.coef[k] = {0, 0};
        r.used[k] = false;
    }
    for (int j = 0; j < r.shape->count; ++j) {
        const Slot& slot = r.shape->slots[j];
        Bd sum{0, 0};
        for (int t = 0; t < slot.count; ++t) {
            const Product& p = slot.sum[t];
            const Bd fa = p.a == F::An ? an : Bd{Factor(r, p.a), 0};
            const Bd fb = p.b == F::An ? an : Bd{Factor(r, p.b), 0};
            sum = Add(sum, Mul(Mul({static_cast<double>(p.k), 0}, fa), fb));
        }
        r.coef[SlotIndex(slot)] = sum;
        r.used[SlotIndex(slot)] = true;
    }
    return r;
}

// The coefficients in balls at precision p.
class ExactCoefficients {
public:
    ExactCoefficients(const Relation& r, slong p)
    {
        Ball an, t, u, k;
        if (r.rat) {
            Ball a, one, n;
            arb_one(one);
            SetDouble(a, r.h);
            exact::Add(a, a, one, p);
            SetDouble(n, r.n);
            if (r.n == 0) {
                arb_one(an);
            } else if (r.h == -1) {
                arb_zero(an);  // n > 0 here
            } else if (r.h > -1) {
                exact::PowPositive(an, a, n, p);
            } else {
                // A whole n here: |a|^n with the sign of (-1)^n.
                arb_neg(a, a);
                exact::PowPositive(an, a, n, p);
                if (std::fmod(r.n, 2.0) != 0) arb_neg(an, an);
            }
        } else {
            arb_one(an);
        }
        for (int j = 0; j < r.shape->count; ++j) {
            const Slot& slot = r.shape->slots[j];
            Ball& c = m_c[static_cast<std::size_t>(SlotIndex(slot))];
            for (int q = 0; q < slot.count; ++q) {
                const Product& pr = slot.sum[q];
                if (pr.a == F::An)
                    arb_set(t, an);
                else
                    SetDouble(t, Factor(r, pr.a));
                if (pr.b == F::An)
                    arb_set(u, an);
                else
                    SetDouble(u, Factor(r, pr.b));
                exact::Mul(t, t, u, p);
                SetDouble(k, pr.k);
                exact::Mul(t, t, k, p);
                exact::Add(c, c, t, p);
            }
        }
    }

    const arb_struct* operator[](std::size_t k) const { return m_c[k].get(); }

private:
    std::array<Ball, 6> m_c;
};

// g over the ball y > 0 (a point where y is one), at precision p. A group
// that is exactly zero leaves the other's sign: y^n > 0 need not be known.
int ExactSignAt(const Relation& r, const ExactCoefficients& c, const arb_t y, slong p)
{
    Ball q, s, e;
    // Horner in each group keeps an exact zero exact.
    auto group = [&](Ball& out, std::size_t base) {
        arb_set(out, c[base + 2]);
        exact::Mul(out, out, y, p);
        exact::Add(out, out, c[base + 1], p);
        exact::Mul(out, out, y, p);
        exact::Add(out, out, c[base], p);
    };
    group(q, 3);
    group(s, 0);
    if (arb_is_zero(q)) return SignOf(s);
    if (arb_is_zero(s)) return SignOf(q);
    SetDouble(e, r.n);
    Ball yn;
    exact::PowPositive(yn, y, e, p);
    exact::Mul(q, q, yn, p);
    exact::Add(q, q, s, p);
    return SignOf(q);
}

// The sign of g at y = 1 + m for a double m: bounded double first, intervals
// of rising precision where the bound cannot tell. 2 when nothing decides.
int SignOfCleared(const Relation& r, double m)
{
    const double yv = 1 + m;
    // The exact error of the sum, as two-sum gives it.
    const double bv = yv - 1;
    const double err = (1 - (yv - bv)) + (m - bv);
    const Bd y{yv, std::fabs(err)};
    if (yv > 0) {
        const Bd yn = Pow(y, r.n);
        auto group = [&](std::size_t base) {
            Bd v = r.coef[base + 2];
            v = Add(Mul(v, y), r.coef[base + 1]);
            return Add(Mul(v, y), r.coef[base]);
        };
        const Bd withN = group(3), plain = group(0);
        // A group exactly zero leaves the other's sign, whatever y^n is.
        const bool noN = withN.value == 0 && withN.bound == 0;
        const bool noPlain = plain.value == 0 && plain.bound == 0;
        const int sign = noN       ? SignOf(plain)
                         : noPlain ? SignOf(withN)
                                   : SignOf(Add(Mul(yn, withN), plain));
        if (sign != 2) return sign;
    }
    return OnLadder([&](slong p) {
        const ExactCoefficients c(r, p);
        Ball yi, one;
        SetDouble(yi, m);
        arb_one(one);
        exact::Add(yi, yi, one, p);
        return ExactSignAt(r, c, yi, p);
    });
}

// The sign of D at y = 1 + m, for m away from its zeros.
int DivisorSign(const Relation& r, double m)
{
    switch (r.divisor) {
        case 0: return m > 0 ? 1 : -1;
        case 2: return r.h > m ? 1 : -1;
        default: return 1;
    }
}

// The sign of the relation at i = m: 2 when it cannot be proven.
int RelationSign(const Relation& r, double m)
{
    const int g = SignOfCleared(r, m);
    return g == 2 || g == 0 ? g : g * DivisorSign(r, m);
}

// --- Descartes' rule ---------------------------------------------------------------------------

// A term of g: its exponent withN * n + d, its coefficient the sum of its slots.
struct Power {
    bool withN;
    int d;
    std::array<int, 2> slots;
    int count;
    int sign;
};

// The exact sign of a sum of coefficient slots.
int CoefficientSign(const Relation& r, std::span<const int> slots)
{
    Bd sum{0, 0};
    for (const int k : slots) sum = Add(sum, r.coef[static_cast<std::size_t>(k)]);
    const int sign = SignOf(sum);
    if (sign != 2) return sign;
    return OnLadder([&](slong p) {
        const ExactCoefficients c(r, p);
        Ball sum;
        for (const int k : slots) exact::Add(sum, sum, c[static_cast<std::size_t>(k)], p);
        return SignOf(sum);
    });
}

// The terms of g with nonzero coefficients, by rising exponent, equal
// exponents merged (n whole and small). Nothing when a sign is undecidable.
std::optional<std::vector<Power>> Terms(const Relation& r)
{
    std::vector<Power> powers;
    for (int j = 0; j < r.shape->count; ++j) {
        const Slot& slot = r.shape->slots[j];
        const int k = SlotIndex(slot);
        bool merged = false;
        for (Power& p : powers) {
            const bool same =
                p.withN == slot.withN
                    ? p.d == slot.d
                    : r.n == static_cast<double>(slot.withN ? p.d - slot.d : slot.d - p.d);
            if (same) {
                p.slots[static_cast<std::size_t>(p.count++)] = k;
                merged = true;
            }
        }
        if (!merged) powers.push_back({slot.withN, slot.d, {k, 0}, 1, 0});
    }
    std::vector<Power> nonzero;
    for (Power& p : powers) {
        p.sign = CoefficientSign(
            r, std::span<const int>(p.slots.data(), static_cast<std::size_t>(p.count)));
        if (p.sign == 2) return std::nullopt;
        if (p.sign != 0) nonzero.push_back(p);
    }
    // Exponents that differ compare exactly: n against the difference of two
    // small integers (n + d in double would lose a tiny n), or d against d.
    std::sort(nonzero.begin(), nonzero.end(), [&](const Power& a, const Power& b) {
        if (a.withN == b.withN) return a.d < b.d;
        return a.withN ? r.n < static_cast<double>(b.d - a.d)
                       : static_cast<double>(a.d - b.d) < r.n;
    });
    return nonzero;
}

// --- Rounding the root -------------------------------------------------------------------------

using exact::kSingleLimit;

std::int64_t Key(float x)
{
    const auto bits = std::bit_cast<std::uint32_t>(x);
    return bits & 0x80000000u ? -static_cast<std::int64_t>(bits & 0x7fffffffu)
                              : static_cast<std::int64_t>(bits);
}

float FromKey(std::int64_t k)
{
    return k < 0 ? std::bit_cast<float>(static_cast<std::uint32_t>(-k) | 0x80000000u)
                 : std::bit_cast<float>(static_cast<std::uint32_t>(k));
}

const std::int64_t kLowKey = Key(-1.0f);
const std::int64_t kHighKey = Key(FLT_MAX);

// The boundary between the rounding intervals of FromKey(k) and FromKey(k + 1).
double Midpoint(std::int64_t k)
{
    if (k == kHighKey) return kSingleLimit;
    return (static_cast<double>(FromKey(k)) + static_cast<double>(FromKey(k + 1))) / 2;
}

// Below, with the other exact coefficients.
void SlotRational(const Relation& r, const Slot& slot, const fmpq_t an, fmpq_t out);

// The relation at i = 0 where clearing made y = 1 a root of g of multiplicity
// k (等価 once, 等差 twice, 等比 with h = 0 once): its limit g^(k)(1) / D^(k)(1),
// exactly, from the coefficients and the exponents n + d. Its sign; nothing
// where D does not vanish at 1.
std::optional<int> SignAtZero(const Relation& r)
{
    const int k = r.divisor == 0 ? 1 : r.divisor == 1 ? 2 : r.divisor == 2 && r.h == 0 ? 1 : 0;
    if (k == 0) return std::nullopt;
    const int dSign = r.divisor == 2 ? -1 : 1;  // D^(k)(1): 1, 2, -1
    Rational sum, c, e, one;
    fmpq_one(one);
    for (int j = 0; j < r.shape->count; ++j) {
        const Slot& slot = r.shape->slots[j];
        SlotRational(r, slot, one, c);  // a^n = 1 for h = 0
        // times e (e - 1) … (e - k + 1), e = n + d or d
        exact::SetRational(e, slot.withN ? r.n : 0.0);
        fmpq_add_si(e, e, slot.d);
        for (int m = 0; m < k; ++m) {
            fmpq_mul(c, c, e);
            fmpq_sub_si(e, e, 1);
        }
        fmpq_add(sum, sum, c);
    }
    return fmpq_sgn(sum) * dSign;
}

// The root that lies beyond Midpoint(lo) (lo = kLowKey - 1: beyond -1) and at
// or below Midpoint(hi), where the relation has sign hiSign (above, or 0 on
// the root); below the root its sign is -above. Rounded to single precision:
// the smallest midpoint at or beyond the root, found by bisection over the
// floats, each sign proven.
// Most floats lie near 0, where the cleared relation vanishes with the added
// roots and only the exact evaluation tells its sign: the bracket (lo, hi] is
// first narrowed among ordinary rates, so that bisection goes there only for a
// root that lies there. False when a sign is undecided.
bool NarrowAmongProbes(const Relation& r, int above, std::int64_t& lo, std::int64_t& hi,
                       int& hiSign)
{
    static const std::array<std::int64_t, 12> kProbes = [] {
        constexpr float at[] = {-0.5f,   -0x1p-4f, -0x1p-8f, -0x1p-16f, 0x1p-16f, 0x1p-8f,
                                0x1p-4f, 0.5f,     4.0f,     256.0f,    0x1p32f,  0x1p96f};
        std::array<std::int64_t, 12> keys{};
        for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = Key(at[k]);
        return keys;
    }();
    std::size_t first = 0, last = kProbes.size();
    while (first < last && kProbes[first] <= lo) ++first;
    while (last > first && kProbes[last - 1] >= hi) --last;
    while (first < last) {  // probes [first, last) lie in (lo, hi)
        const std::size_t mid = first + (last - first) / 2;
        const int sign = RelationSign(r, Midpoint(kProbes[mid]));
        if (sign == 2) return false;
        if (sign == -above) {
            lo = kProbes[mid];
            first = mid + 1;
        } else {
            hi = kProbes[mid];
            hiSign = sign;
            last = mid;
        }
    }
    return true;
}

// Halves (lo, hi] between neighbouring floats. False when a sign is undecided.
bool BisectToNeighbours(const Relation& r, int above, std::int64_t& lo, std::int64_t& hi,
                        int& hiSign)
{
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const int sign = RelationSign(r, Midpoint(mid));
        if (sign == 2) return false;
        if (sign == -above) {
            lo = mid;
        } else {
            hi = mid;
            hiSign = sign;
        }
    }
    return true;
}

RateRoots Bisect(const Relation& r, int above, std::int64_t lo, std::int64_t hi, int hiSign)
{
    if (!NarrowAmongProbes(r, above, lo, hi, hiSign) ||
        !BisectToNeighbours(r, above, lo, hi, hiSign))
        return {RateStatus::Undecided};
    std::int64_t k = hi;
    if (hiSign == 0) {
        // The root is the midpoint itself: ties to even.
        if (k == kHighKey) return {RateStatus::None};
        if (std::bit_cast<std::uint32_t>(FromKey(k)) & 1u) ++k;
    }
    if (k == kLowKey) return {RateStatus::None};  // rounds to -1
    return {RateStatus::One, FromKey(k)};
}

// The one simple root, whose relation has sign -above below it and above beyond it.
RateRoots RoundRoot(const Relation& r, int above)
{
    const int top = RelationSign(r, Midpoint(kHighKey));
    if (top == 2) return {RateStatus::Undecided};
    if (top == -above) return {RateStatus::None};  // beyond the single-precision range
    std::int64_t lo = kLowKey - 1;
    std::int64_t hi = kHighKey;
    int hiSign = top;
    // At i = 0 the exact limit tells the side at once, and a root there
    // needs no signs beside it, which would take hundreds of bits.
    if (const auto zero = SignAtZero(r)) {
        if (*zero == 0) return {RateStatus::One, 0.0f};
        if (*zero == -above) {
            lo = std::max(lo, Key(-0x1p-149f));  // its midpoint -2^-150 lies below the root
        } else {
            hi = std::min(hi, Key(0.0f));  // the root lies below 0 < Midpoint(0)
            hiSign = above;
        }
    }
    return Bisect(r, above, lo, hi, hiSign);
}

// NotUnique with two simple roots on either side of a point v where the
// relation has sign `between`, and sign -between below the first and beyond
// the second: both rounded, or none listed where either cannot be.
RateRoots TwoRoots(const Relation& r, double v, int between)
{
    RateRoots out{RateStatus::NotUnique};
    const int top = RelationSign(r, Midpoint(kHighKey));
    if (top != -between) return out;  // the second root beyond the range, or unproven
    auto both = [&](const RateRoots& first, const RateRoots& second) {
        if (first.status == RateStatus::One && second.status == RateStatus::One)
            out.rates = {first.i, second.i};
        return out;
    };
    // At i = 0 exactly: the midpoints beside it, ±2^-150, lie on either side.
    if (v == 0 && SignAtZero(r) == between)
        return both(Bisect(r, between, kLowKey - 1, Key(0.0f), between),
                    Bisect(r, -between, Key(-0x1p-149f), kHighKey, top));
    std::int64_t split = kLowKey - 1;
    for (const std::int64_t k : {Key(static_cast<float>(v)), Key(static_cast<float>(v)) - 1,
                                 Key(static_cast<float>(v)) + 1}) {
        if (k < kLowKey || k >= kHighKey) continue;
        if (RelationSign(r, Midpoint(k)) == between) {
            split = k;
            break;
        }
    }
    if (split < kLowKey) return out;
    return both(Bisect(r, between, kLowKey - 1, split, between),
                Bisect(r, -between, split, kHighKey, top));
}

// The coefficient of one slot as an exact rational, a^n given.
void SlotRational(const Relation& r, const Slot& slot, const fmpq_t an, fmpq_t out)
{
    Rational t, f;
    fmpq_zero(out);
    for (int q = 0; q < slot.count; ++q) {
        const Product& p = slot.sum[q];
        if (p.a == F::An)
            fmpq_set(t, an);
        else
            exact::SetRational(t, Factor(r, p.a));
        if (p.b == F::An)
            fmpq_set(f, an);
        else
            exact::SetRational(f, Factor(r, p.b));
        fmpq_mul(t, t, f);
        fmpq_mul_si(t, t, p.k);
        fmpq_add(out, out, t);
    }
}

// The critical point y* of CriticalPoint's three terms as a ball at precision p.
bool CriticalBall(const Relation& r, const std::vector<Power>& t, const ExactCoefficients& c,
                  slong p, arb_t y)
{
    // (a.withN - b.withN) n + (a.d - b.d), exactly
    auto diff = [&](const Power& a, const Power& b, arb_t out) {
        Ball d;
        SetDouble(out, r.n);
        SetDouble(d, static_cast<double>(static_cast<int>(a.withN) - static_cast<int>(b.withN)));
        exact::Mul(out, out, d, p);
        SetDouble(d, a.d - b.d);
        exact::Add(out, out, d, p);
    };
    auto coef = [&](const Power& pw, arb_t out) {
        arb_zero(out);
        for (int j = 0; j < pw.count; ++j)
            exact::Add(out, out, c[static_cast<std::size_t>(pw.slots[static_cast<std::size_t>(j)])],
                       p);
    };
    Ball u, w, num, den, inv;
    diff(t[1], t[0], u);
    diff(t[2], t[0], w);
    coef(t[1], num);
    exact::Mul(num, num, u, p);
    arb_neg(num, num);
    coef(t[2], den);
    exact::Mul(den, den, w, p);
    arb_div(y, num, den, p);  // positive: both of one sign
    if (!arb_is_positive(y)) return false;
    exact::Sub(inv, w, u, p);  // a whole number or n
    if (arb_is_one(inv)) return true;
    if (arb_is_int(inv) && arf_cmp_si(arb_midref(inv.get()), 2) == 0) {
        arb_sqrt(y, y, p);  // exact on a square
    } else {
        arb_inv(inv, inv, p);
        exact::PowPositive(y, y, inv, p);
    }
    return arb_is_positive(y);
}

// The terms over y^e0 at a whole n as a polynomial G with rational
// coefficients. False when (1 + h)^n is too long to be worth it.
bool WholeRelationPolynomial(exact::RatPoly& g, const Relation& r, const std::vector<Power>& t,
                             slong n)
{
    Rational an, a, coef, slot;
    fmpq_one(an);
    if (r.rat) {
        exact::SetRational(a, r.h);
        fmpq_add_si(a, a, 1);
        const slong bits =
            static_cast<slong>(fmpz_bits(fmpq_numref(a.get())) + fmpz_bits(fmpq_denref(a.get())));
        if (bits * std::abs(n) > (1 << 16)) return false;
        fmpq_pow_si(an, a, n);
    }
    auto exponent = [&](const Power& pw) { return (pw.withN ? n : 0) + pw.d; };
    slong e0 = exponent(t[0]);
    for (const Power& pw : t) e0 = std::min(e0, exponent(pw));
    for (const Power& pw : t) {
        fmpq_zero(coef);
        for (int j = 0; j < pw.count; ++j) {
            const int k = pw.slots[static_cast<std::size_t>(j)];
            for (int s = 0; s < r.shape->count; ++s)
                if (SlotIndex(r.shape->slots[s]) == k) SlotRational(r, r.shape->slots[s], an, slot);
            fmpq_add(coef, coef, slot);
        }
        fmpq_poly_set_coeff_fmpq(g, exponent(pw) - e0, coef);
    }
    return true;
}

// The square-free part of gcd(G, G'): the double roots of G, each once. False
// when G has none.
bool SquareFreeDoubleRoots(exact::RatPoly& simple, const exact::RatPoly& g)
{
    exact::RatPoly dg, d, dd, e;
    fmpq_poly_derivative(dg, g);
    fmpq_poly_gcd(d, g, dg);
    if (fmpq_poly_degree(d) < 1) return false;
    fmpq_poly_derivative(dd, d);
    fmpq_poly_gcd(e, d, dd);
    fmpq_poly_div(simple, d, e);
    return true;
}

// With at most one positive root, an odd count of sign changes (Descartes)
// says it is there: the sign of the polynomial beyond it, or none.
std::optional<int> SignBeyondOnlyPositiveRoot(const exact::RatPoly& simple)
{
    int changes = 0, last = 0;
    for (slong k = 0; k < fmpq_poly_length(simple); ++k) {
        const int s = fmpz_sgn(fmpq_poly_numref(simple.get()) + k);
        if (s != 0 && last != 0 && s != last) ++changes;
        if (s != 0) last = s;
    }
    if (changes % 2 == 0) return std::nullopt;
    return last;
}

// y* − 1 rounded from the critical point's balls, compared with a rational
// through the sign of the square-free part, whose sign is lead beyond y*.
RateRoots RoundTangentRate(const Relation& r, const std::vector<Power>& t,
                           const exact::RatPoly& simple, int lead)
{
    const exact::ExactCompare compare = [&](const fmpq_t q) -> std::optional<int> {
        Rational y, v;
        fmpq_add_si(y, q, 1);
        if (fmpq_sgn(y) <= 0) return 1;
        fmpq_poly_evaluate_fmpq(v, simple, y);
        const int s = fmpq_sgn(v);
        return s == 0 ? 0 : s == lead ? -1 : 1;
    };
    const exact::BallFunction rate = [&](slong p, arb_t out) {
        const ExactCoefficients c(r, p);
        if (!CriticalBall(r, t, c, p, out)) arb_indeterminate(out);
        arb_sub_ui(out, out, 1, p);
        return true;
    };
    const exact::SingleResult rounded = exact::RoundToSingle(rate, compare);
    if (rounded.kind == exact::Decided::Unsettled) return RateRoots{RateStatus::Undecided};
    if (rounded.kind == exact::Decided::NoValue || !(rounded.value > -1))
        return RateRoots{RateStatus::None};
    return RateRoots{RateStatus::One, rounded.value};
}

// At a whole n the three terms over y^e0 are a polynomial G with rational
// coefficients, and a tangent root is a root of gcd(G, G'). Any positive one
// is the one critical point y*, so the square-free part of that gcd has at
// most one positive root, and the parity of its sign changes (Descartes)
// tells whether it has it. Then y* is decided exactly: rounded from its balls,
// compared with a rational through the sign of that square-free part.
// Nothing where n is not whole, too large, or G has no such root.
std::optional<RateRoots> WholeTangent(const Relation& r, const std::vector<Power>& t)
{
    if (std::nearbyint(r.n) != r.n || std::fabs(r.n) > 4096) return std::nullopt;
    exact::RatPoly g, simple;
    if (!WholeRelationPolynomial(g, r, t, static_cast<slong>(r.n))) return std::nullopt;
    if (!SquareFreeDoubleRoots(simple, g)) return std::nullopt;
    const std::optional<int> lead = SignBeyondOnlyPositiveRoot(simple);
    if (!lead) return std::nullopt;  // no positive double root
    return RoundTangentRate(r, t, simple, *lead);
}

// 等比 with 1 + h < 0 and a whole n: c0 y^e0 + c1 y^e1 + c2 y^e2 with c0 and c2
// of one sign and c1 of the other. Over y^e0 its derivative has the one zero
// y* with y*^(e2 - e1) = -(c1 (e1 - e0)) / (c2 (e2 - e0)); the relation falls
// to y* and rises after it (or the reverse), so its sign there decides.
RateRoots CriticalPoint(const Relation& r, const std::vector<Power>& t)
{
    for (slong p = exact::kFirstPrecision; p <= exact::kLastPrecision;
         p = exact::NextPrecision(p)) {
        const ExactCoefficients c(r, p);
        Ball y;
        int sign = 2;
        if (CriticalBall(r, t, c, p, y)) sign = ExactSignAt(r, c, y, p);
        if (sign == 0) {
            // A tangent root at an exactly known point: one rate.
            const exact::SingleResult rounded = exact::RoundToSingle(
                [&](slong q, arb_t out) { return arb_sub_ui(out, y, 1, q), true; });
            if (rounded.kind != exact::Decided::Value || !(rounded.value > -1))
                return {RateStatus::None};
            return {RateStatus::One, rounded.value};
        }
        if (sign == 1 || sign == -1) {
            // the ends' sign is that of c0 (g's at y -> 0)
            if (sign == t[0].sign) return {RateStatus::None};
            Ball mid;
            arb_sub_ui(mid, y, 1, p);
            const double v = arf_get_d(arb_midref(mid.get()), ARF_RND_NEAR);
            return TwoRoots(r, v, sign * DivisorSign(r, v));
        }
        // Balls never show a tangent at a point they cannot hit exactly.
        if (p == 4 * exact::kFirstPrecision)
            if (const auto tangent = WholeTangent(r, t)) return *tangent;
    }
    return {RateStatus::Undecided};
}

// 等差 期首 現価と年価 with 0 < n < 1: the relation is X G(y) - K with
// G = y N(y) / ((y - 1)^2 y^n) <= 0, and G' = E / (y - 1)^3 with
//   E(y) = (1 - n)^2 y^-n - 1 + (1 + 2n - 2n^2) y^(1-n) - y + n^2 y^(2-n).
// E has signs + - + - + and a triple root at y = 1, so one more root c at most:
// G falls from 0 to its minimum at c and rises back to 0. The relation's sign
// at c against its sign -K at both ends decides none or two.
int SignOfGradientSlope(double n, double y)
{
    return OnLadder([&](slong p) {
        Ball yi, t, q, c, one, nn, m, m2, n2, e;
        SetDouble(yi, y);
        SetDouble(e, -n);
        exact::PowPositive(t, yi, e, p);
        SetDouble(nn, n);
        arb_one(one);
        exact::Sub(m, one, nn, p);  // 1 - n
        exact::Mul(m2, m, m, p);
        exact::Mul(n2, nn, nn, p);
        // 1 + 2n - 2n^2
        exact::Sub(c, nn, n2, p);
        arb_mul_2exp_si(c, c, 1);
        exact::Add(c, c, one, p);
        // t (m2 + c y + n2 y^2) - (1 + y)
        exact::Mul(q, n2, yi, p);
        exact::Add(q, q, c, p);
        exact::Mul(q, q, yi, p);
        exact::Add(q, q, m2, p);
        exact::Mul(q, q, t, p);
        exact::Add(yi, yi, one, p);
        exact::Sub(q, q, yi, p);
        return SignOf(q);
    });
}

// G' > 0 at y: y lies beyond the minimum c. ok is false where the slope's
// sign is not decided.
bool BeyondMinimum(const Relation& r, double y, bool& ok)
{
    const int e = SignOfGradientSlope(r.n, y);
    ok = e == 1 || e == -1;
    return e * (y > 1 ? 1 : -1) > 0;
}

// lo below the minimum c and hi beyond it, widened from [1/2, 2] by factors
// of 16. False when no such pair is proven.
bool BracketMinimum(const Relation& r, double& lo, double& hi)
{
    bool ok = true;
    for (int k = 0; k < 60 && BeyondMinimum(r, lo, ok) && ok; ++k) lo /= 16;
    if (!ok || BeyondMinimum(r, lo, ok)) return false;
    for (int k = 0; k < 60 && !BeyondMinimum(r, hi, ok) && ok; ++k) hi *= 16;
    return ok && BeyondMinimum(r, hi, ok);
}

// The relation's sign over all of [lo, hi], which holds c: ends, -ends, or 0
// when no precision up to 1024 bits decides it.
int SignOverBracket(const Relation& r, double lo, double hi)
{
    for (slong p = exact::kFirstPrecision; p <= 1024; p = exact::NextPrecision(p)) {
        const ExactCoefficients c(r, p);
        Ball y, l, h;
        SetDouble(l, lo);
        SetDouble(h, hi);
        arb_union(y, l, h, p);
        const int sign = ExactSignAt(r, c, y, p);
        if (sign == 1 || sign == -1) return sign;
    }
    return 0;
}

RateRoots GradientBeginning(const Relation& r)
{
    const int ends = r.K > 0 ? -1 : 1;  // the relation's sign at y -> 0 and y -> infinity
    // G'(1) = n (1 - n) (2n - 1) / 6: for n = 1/2 the minimum is at y = 1 itself,
    // where the relation is its limit X n (n - 1) / 2 - K = -X / 8 - K, exact in double.
    if (r.n == 0.5) {
        const double at1 = -r.X / 8 - r.K;
        if (at1 == 0) return {RateStatus::One, 0.0f};  // a tangent at i = 0
        if ((at1 > 0 ? 1 : -1) == ends) return {RateStatus::None};
        return TwoRoots(r, 0, -ends);
    }
    // The limit at i = 0 beyond the ends' sign: two rates, wherever c is.
    if (const auto zero = SignAtZero(r); zero && *zero == -ends) return TwoRoots(r, 0, -ends);
    double lo = 0.5, hi = 2;
    if (!BracketMinimum(r, lo, hi)) return {RateStatus::Undecided};
    bool ok = true;
    for (int step = 0; step < 1100; ++step) {
        if (hi - lo < 0x1p-16 * hi && !(lo <= 1 && 1 <= hi)) {
            const int sign = SignOverBracket(r, lo, hi);
            if (sign == ends) return {RateStatus::None};
            if (sign == -ends) return TwoRoots(r, (lo + hi) / 2 - 1, -ends);
        }
        double mid = lo + (hi - lo) / 2;
        if (mid == 1) mid = std::nextafter(1.0, 2.0);
        if (mid <= lo || mid >= hi) break;
        if (BeyondMinimum(r, mid, ok))
            hi = mid;
        else
            lo = mid;
        if (!ok) break;
    }
    return {RateStatus::Undecided};  // a tangent, or c too close to 1 to tell
}

// Inputs for which no rate exists before any root is looked for: a value not
// finite; a negative base with a fractional exponent, or 0 with a negative one;
// 等差 with a known value of the other sign than its series. 等差 is X times a
// series of the sign of n (n - 1) everywhere (Bernoulli's inequality: y^n - n y
// + n - 1 has that sign for y != 1); Descartes' bound alone leaves two open.
bool HasNoRateAtAll(const Relation& r)
{
    for (const double v : {r.X, r.K, r.n, r.h})
        if (!std::isfinite(v)) return true;
    if (r.rat && r.h < -1 && std::nearbyint(r.n) != r.n) return true;
    if (r.rat && r.h == -1 && r.n < 0) return true;
    if (r.divisor == 1) {
        const double nn = r.n * (r.n - 1);
        const int series = ((nn > 0) - (nn < 0)) * ((r.X > 0) - (r.X < 0));
        const int known = (r.K > 0) - (r.K < 0);
        if (series != known) return true;
    }
    return false;
}

// Descartes' bound on the relation's roots: the sign changes of the cleared
// relation's terms less the roots that clearing the denominator added, with
// their multiplicity.
int RootBound(const Relation& r, const std::vector<Power>& terms, int& added)
{
    int changes = 0;
    for (std::size_t k = 1; k < terms.size(); ++k) changes += terms[k].sign != terms[k - 1].sign;
    added = r.divisor == 0 ? 1 : r.divisor == 1 ? 2 : r.divisor == 2 && r.h > -1 ? 1 : 0;
    return changes - added;
}

}  // namespace

RateRoots SolveRate(const CalcState& state)
{
    const Relation r = MakeRelation(state);
    if (HasNoRateAtAll(r)) return {RateStatus::None};
    const auto terms = Terms(r);
    if (!terms) return {RateStatus::Undecided};
    if (terms->empty()) {  // every rate fits
        RateRoots every{RateStatus::NotUnique};
        every.every = true;
        return every;
    }
    int added = 0;
    const int bound = RootBound(r, *terms, added);
    if (bound <= 0) return {RateStatus::None};
    if (bound == 1) {
        // One root, simple: the relation's sign beyond it is that of g's last
        // term over D's sign for large y.
        const int dInf = r.divisor == 2 ? -1 : 1;
        return RoundRoot(r, terms->back().sign * dInf);
    }
    if (bound == 2 && added == 0 && terms->size() == 3) return CriticalPoint(r, *terms);
    if (bound == 2 && r.divisor == 1 && state.RPay == PayTiming::Beg &&
        state.RKnown == KnownPair::PM && r.n > 0 && r.n < 1)
        return GradientBeginning(r);
    return {RateStatus::Undecided};
}

double ClearedRelation(const CalcState& state, double i)
{
    const Relation r = MakeRelation(state);
    const double y = 1 + i;
    const double yn = std::pow(y, r.n);
    const auto& c = r.coef;
    const double g = yn * ((c[5].value * y + c[4].value) * y + c[3].value) +
                     ((c[2].value * y + c[1].value) * y + c[0].value);
    const double withN = state.RKnown == KnownPair::PM ? yn : 1;
    switch (r.divisor) {
        case 0: return g / ((y - 1) * withN);
        case 1: return g / ((y - 1) * (y - 1) * withN);
        case 2: return g / ((1 + r.h - y) * withN);
        default: break;
    }
    return g;
}

namespace {

// The value that the rate writes beside it: the one of the three not known.
Quantity ThirdOfRate(const CalcState& state)
{
    return state.RKnown == KnownPair::PM   ? Quantity::S
           : state.RKnown == KnownPair::MS ? Quantity::P
                                           : PeriodicQuantity(state.RCat);
}

// The third value at rate i, from the value conversion row of this case.
// False where it has none.
bool ThirdValueAt(const CalcState& state, float i, float& value)
{
    CalcState work = state;
    work.Cat = state.RCat;
    work.PayV = state.RPay;
    work.Val = state.RKnown == KnownPair::PS ? BaseValue::P : BaseValue::M;
    work.i = i;
    // 等差 with one period: the divisor for U from P is zero in exact arithmetic.
    if (work.Cat == SeriesKind::Def && work.Val == BaseValue::P && work.n == 1.0f) return false;
    const std::size_t step = state.RKnown == KnownPair::PM ? 1 : 0;
    const auto v = FormulaSingle(CaseFormulas(work, Mode::ValueConversion)[step], work);
    if (!v) return false;
    value = *v;
    return true;
}

ResultField RateFieldOf(Quantity q)
{
    switch (q) {
        case Quantity::P: return ResultField::RateP;
        case Quantity::S: return ResultField::RateS;
        default: return ResultField::RateM;
    }
}

std::string_view NoThirdValueMessage(Quantity q)
{
    switch (q) {
        case Quantity::P: return kNoPresentMessage;
        case Quantity::S: return kNoFutureMessage;
        default: return kNoPeriodicMessage;
    }
}

}  // namespace

std::string NotUniqueMessage(const RateRoots& roots, std::string_view decimalSeparator)
{
    std::string text(kNotUniqueMessage);
    if (roots.every) return text + "\n" + std::string(kEveryRateLine);
    if (roots.rates.empty()) return text;
    text += "\n当てはまる利率は ";
    for (std::size_t k = 0; k < roots.rates.size(); ++k) {
        if (k > 0) text += k + 1 == roots.rates.size() ? " と " : "、";
        text += SingleToText(roots.rates[k], decimalSeparator);
    }
    return text + " です。";
}

CalcOutcome CalculateRate(CalcState& state, CalcTarget& target, std::string_view decimalSeparator)
{
    const Quantity third = ThirdOfRate(state);
    const RateRoots roots = SolveRate(state);
    if (roots.status != RateStatus::One) {
        target.SetFieldText(ResultField::RateI, {});
        target.SetFieldText(RateFieldOf(third), {});
        if (roots.status == RateStatus::NotUnique) {
            target.ReportNoValue(NotUniqueMessage(roots, decimalSeparator));
            return CalcOutcome::NotUnique;
        }
        target.ReportNoValue(kNoValueMessage);
        return CalcOutcome::NoValue;
    }
    // A float and a flag: GCC 12 at -O3 falsely warns of an unset optional here.
    float value = 0;
    const bool hasValue = ThirdValueAt(state, roots.i, value);

    // The rate stands on its own: only the value beside it has none.
    state.i = roots.i;
    target.SetFieldText(ResultField::RateI, SingleToText(roots.i, decimalSeparator));
    if (!hasValue) {
        target.SetFieldText(RateFieldOf(third), {});
        target.ReportNote(NoThirdValueMessage(third));
        return CalcOutcome::RateOnly;
    }
    state.Ref(third) = value;
    target.SetFieldText(RateFieldOf(third), SingleToText(value, decimalSeparator));
    return CalcOutcome::Written;
}

}  // namespace orvanta::core
