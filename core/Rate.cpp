#include "core/Rate.h"

#include <mpfr.h>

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

// --- MPFR intervals ----------------------------------------------------------------------------
//
// Every operation rounds its lower end down and its upper end up, so that the
// interval holds the exact value. An exact computation stays a point, so an
// exact zero shows as [0, 0].

struct Iv {
    mpfr_t lo, hi;
    explicit Iv(mpfr_prec_t p) { mpfr_inits2(p, lo, hi, nullptr); }
    ~Iv() { mpfr_clears(lo, hi, nullptr); }
    Iv(const Iv&) = delete;
    Iv& operator=(const Iv&) = delete;
};

void Set(Iv& r, double x)
{
    mpfr_set_d(r.lo, x, MPFR_RNDD);
    mpfr_set_d(r.hi, x, MPFR_RNDU);
}

void Copy(Iv& r, const Iv& a)
{
    mpfr_set(r.lo, a.lo, MPFR_RNDD);
    mpfr_set(r.hi, a.hi, MPFR_RNDU);
}

void AddIv(Iv& r, const Iv& a, const Iv& b)
{
    mpfr_add(r.lo, a.lo, b.lo, MPFR_RNDD);
    mpfr_add(r.hi, a.hi, b.hi, MPFR_RNDU);
}

// A zero factor makes a zero product, whatever the other end.
void MulEnd(mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr y, mpfr_rnd_t rnd)
{
    if (mpfr_zero_p(x) || mpfr_zero_p(y)) {
        mpfr_set_zero(r, 1);
        return;
    }
    mpfr_mul(r, x, y, rnd);
}

// r = a * b; r may be a or b.
void MulIv(Iv& r, const Iv& a, const Iv& b, mpfr_ptr t)
{
    const mpfr_srcptr x[2] = {a.lo, a.hi};
    const mpfr_srcptr y[2] = {b.lo, b.hi};
    mpfr_t lo, hi;
    mpfr_inits2(mpfr_get_prec(r.lo), lo, hi, nullptr);
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 2; ++k) {
            MulEnd(t, x[j], y[k], MPFR_RNDD);
            if (j + k == 0 || mpfr_less_p(t, lo)) mpfr_set(lo, t, MPFR_RNDD);
            MulEnd(t, x[j], y[k], MPFR_RNDU);
            if (j + k == 0 || mpfr_greater_p(t, hi)) mpfr_set(hi, t, MPFR_RNDU);
        }
    }
    mpfr_swap(r.lo, lo);
    mpfr_swap(r.hi, hi);
    mpfr_clears(lo, hi, nullptr);
}

void ScaleIv(Iv& r, long k)
{
    mpfr_mul_si(r.lo, r.lo, k, k >= 0 ? MPFR_RNDD : MPFR_RNDU);
    mpfr_mul_si(r.hi, r.hi, k, k >= 0 ? MPFR_RNDU : MPFR_RNDD);
    if (k < 0) mpfr_swap(r.lo, r.hi);
}

// r = x^e for a positive interval x and an exact exponent e.
void PowPositive(Iv& r, const Iv& x, mpfr_srcptr e)
{
    const bool up = mpfr_sgn(e) >= 0;
    mpfr_pow(r.lo, up ? x.lo : x.hi, e, MPFR_RNDD);
    mpfr_pow(r.hi, up ? x.hi : x.lo, e, MPFR_RNDU);
}

// -1, 0, 1, or 2 when the interval holds zero and more.
int SignOf(const Iv& x)
{
    if (mpfr_nan_p(x.lo) || mpfr_nan_p(x.hi)) return 2;
    if (mpfr_sgn(x.lo) > 0) return 1;
    if (mpfr_sgn(x.hi) < 0) return -1;
    if (mpfr_zero_p(x.lo) && mpfr_zero_p(x.hi)) return 0;
    return 2;
}

// Float inputs make every coefficient exact in some 900 bits; the powers of a
// midpoint are exact where an exact zero is possible at all.
constexpr mpfr_prec_t kPrecisions[] = {128, 256, 640, 1600, 6400};

void WideRange()
{
    // MPFR keeps its exponent range per thread.
    thread_local const bool wide = [] {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        return true;
    }();
    (void)wide;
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

// The coefficients in intervals at precision p.
class ExactCoefficients {
public:
    ExactCoefficients(const Relation& r, mpfr_prec_t p)
        : m_c{Iv(p), Iv(p), Iv(p), Iv(p), Iv(p), Iv(p)}, m_t(p), m_u(p)
    {
        mpfr_init2(m_tmp, p);
        Iv an(p);
        if (r.rat) {
            Iv a(p);
            mpfr_set_d(a.lo, r.h, MPFR_RNDD);
            mpfr_set_d(a.hi, r.h, MPFR_RNDU);
            mpfr_add_ui(a.lo, a.lo, 1, MPFR_RNDD);
            mpfr_add_ui(a.hi, a.hi, 1, MPFR_RNDU);
            mpfr_set_d(m_tmp, r.n, MPFR_RNDN);  // a float: exact
            if (r.n == 0) {
                Set(an, 1);
            } else if (r.h == -1) {
                Set(an, 0);  // n > 0 here
            } else if (r.h > -1) {
                PowPositive(an, a, m_tmp);
            } else {
                // A whole n here: |a|^n with the sign of (-1)^n.
                Iv m(p);
                mpfr_neg(m.lo, a.hi, MPFR_RNDD);
                mpfr_neg(m.hi, a.lo, MPFR_RNDU);
                PowPositive(an, m, m_tmp);
                if (std::fmod(r.n, 2.0) != 0) ScaleIv(an, -1);
            }
        } else {
            Set(an, 1);
        }
        for (Iv& c : m_c) Set(c, 0);
        for (int j = 0; j < r.shape->count; ++j) {
            const Slot& slot = r.shape->slots[j];
            Iv& c = m_c[SlotIndex(slot)];
            for (int t = 0; t < slot.count; ++t) {
                const Product& q = slot.sum[t];
                if (q.a == F::An)
                    Copy(m_t, an);
                else
                    Set(m_t, Factor(r, q.a));
                if (q.b == F::An)
                    Copy(m_u, an);
                else
                    Set(m_u, Factor(r, q.b));
                MulIv(m_t, m_t, m_u, m_tmp);
                ScaleIv(m_t, q.k);
                AddIv(c, c, m_t);
            }
        }
    }
    ~ExactCoefficients() { mpfr_clear(m_tmp); }
    ExactCoefficients(const ExactCoefficients&) = delete;
    ExactCoefficients& operator=(const ExactCoefficients&) = delete;

    const Iv& operator[](std::size_t k) const { return m_c[k]; }

private:
    std::array<Iv, 6> m_c;
    Iv m_t, m_u;
    mpfr_t m_tmp;
};

// g over the interval y (a point where y is one), at precision p.
int ExactSignAt(const Relation& r, const ExactCoefficients& c, const Iv& y, mpfr_prec_t p)
{
    mpfr_t t, e;
    mpfr_inits2(p, t, e, nullptr);
    Iv yn(p), q(p), s(p);
    mpfr_set_d(e, r.n, MPFR_RNDN);
    PowPositive(yn, y, e);
    // Horner in each group keeps an exact zero exact.
    auto group = [&](Iv& out, std::size_t base) {
        Copy(out, c[base + 2]);
        MulIv(out, out, y, t);
        AddIv(out, out, c[base + 1]);
        MulIv(out, out, y, t);
        AddIv(out, out, c[base]);
    };
    group(q, 3);
    group(s, 0);
    MulIv(q, q, yn, t);
    AddIv(q, q, s);
    mpfr_clears(t, e, nullptr);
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
        const int sign = SignOf(Add(Mul(yn, group(3)), group(0)));
        if (sign != 2) return sign;
    }
    WideRange();
    for (const mpfr_prec_t p : kPrecisions) {
        const ExactCoefficients c(r, p);
        Iv yi(p);
        mpfr_set_d(yi.lo, m, MPFR_RNDD);
        mpfr_set_d(yi.hi, m, MPFR_RNDU);
        mpfr_add_ui(yi.lo, yi.lo, 1, MPFR_RNDD);
        mpfr_add_ui(yi.hi, yi.hi, 1, MPFR_RNDU);
        const int sign = ExactSignAt(r, c, yi, p);
        if (sign != 2) return sign;
    }
    return 2;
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
    WideRange();
    for (const mpfr_prec_t p : kPrecisions) {
        const ExactCoefficients c(r, p);
        Iv s(p);
        Set(s, 0);
        for (const int k : slots) AddIv(s, s, c[static_cast<std::size_t>(k)]);
        const int exact = SignOf(s);
        if (exact != 2) return exact;
    }
    return 2;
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
    // Exponents that differ compare exactly: n against a small integer, or d against d.
    std::sort(nonzero.begin(), nonzero.end(), [&](const Power& a, const Power& b) {
        if (a.withN == b.withN) return a.d < b.d;
        return a.withN ? r.n + a.d < b.d : static_cast<double>(a.d) < r.n + b.d;
    });
    return nonzero;
}

// --- Rounding the root -------------------------------------------------------------------------

constexpr double kSingleLimit = static_cast<double>(FLT_MAX) + 0x1p103;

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

// The one simple root, whose relation has sign -above below it and above
// beyond it, rounded to single precision: the smallest midpoint at or beyond
// the root, found by bisection over the floats, each sign proven.
RateRoots RoundRoot(const Relation& r, int above)
{
    const int top = RelationSign(r, Midpoint(kHighKey));
    if (top == 2) return {RateStatus::Undecided};
    if (top == -above) return {RateStatus::None};  // beyond the single-precision range
    std::int64_t lo = kLowKey - 1;                 // below: the relation's sign is -above
    std::int64_t hi = kHighKey;
    int hiSign = top;
    // Most floats lie near 0, where the cleared relation vanishes with the
    // added roots and only the exact evaluation tells its sign: bracket the
    // root among ordinary rates first, so that bisection goes there only for
    // a root that lies there.
    static const std::array<std::int64_t, 12> kProbes = [] {
        constexpr float at[] = {-0.5f,   -0x1p-4f, -0x1p-8f, -0x1p-16f, 0x1p-16f, 0x1p-8f,
                                0x1p-4f, 0.5f,     4.0f,     256.0f,    0x1p32f,  0x1p96f};
        std::array<std::int64_t, 12> keys{};
        for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = Key(at[k]);
        return keys;
    }();
    std::size_t first = 0, last = kProbes.size();  // probes [first, last) lie in (lo, hi)
    while (first < last) {
        const std::size_t mid = first + (last - first) / 2;
        const int sign = RelationSign(r, Midpoint(kProbes[mid]));
        if (sign == 2) return {RateStatus::Undecided};
        if (sign == -above) {
            lo = kProbes[mid];
            first = mid + 1;
        } else {
            hi = kProbes[mid];
            hiSign = sign;
            last = mid;
        }
    }
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const int sign = RelationSign(r, Midpoint(mid));
        if (sign == 2) return {RateStatus::Undecided};
        if (sign == -above) {
            lo = mid;
        } else {
            hi = mid;
            hiSign = sign;
        }
    }
    std::int64_t k = hi;
    if (hiSign == 0) {
        // The root is the midpoint itself: ties to even.
        if (k == kHighKey) return {RateStatus::None};
        if (std::bit_cast<std::uint32_t>(FromKey(k)) & 1u) ++k;
    }
    if (k == kLowKey) return {RateStatus::None};  // rounds to -1
    return {RateStatus::One, FromKey(k)};
}

// 等比 with 1 + h < 0 and a whole n: c0 y^e0 + c1 y^e1 + c2 y^e2 with c0 and c2
// of one sign and c1 of the other. Over y^e0 its derivative has the one zero
// y* with y*^(e2 - e1) = -(c1 (e1 - e0)) / (c2 (e2 - e0)); the relation falls
// to y* and rises after it (or the reverse), so its sign there decides.
RateRoots CriticalPoint(const Relation& r, const std::vector<Power>& t)
{
    WideRange();
    auto diff = [&](const Power& a, const Power& b, mpfr_ptr out) {
        // (a.withN - b.withN) n + (a.d - b.d), exact at these precisions
        mpfr_set_d(out, r.n, MPFR_RNDN);
        mpfr_mul_si(out, out, static_cast<long>(a.withN) - static_cast<long>(b.withN), MPFR_RNDN);
        mpfr_add_si(out, out, a.d - b.d, MPFR_RNDN);
    };
    for (const mpfr_prec_t p : kPrecisions) {
        const ExactCoefficients c(r, p);
        auto coef = [&](const Power& pw, Iv& out) {
            Set(out, 0);
            for (int j = 0; j < pw.count; ++j)
                AddIv(out, out, c[static_cast<std::size_t>(pw.slots[static_cast<std::size_t>(j)])]);
        };
        mpfr_t u, w, tmp;
        mpfr_inits2(p, u, w, tmp, nullptr);
        diff(t[1], t[0], u);
        diff(t[2], t[0], w);
        Iv num(p), den(p), ratio(p), y(p);
        coef(t[1], num);
        mpfr_mul(num.lo, num.lo, u, MPFR_RNDD);  // u > 0
        mpfr_mul(num.hi, num.hi, u, MPFR_RNDU);
        ScaleIv(num, -1);
        coef(t[2], den);
        mpfr_mul(den.lo, den.lo, w, MPFR_RNDD);
        mpfr_mul(den.hi, den.hi, w, MPFR_RNDU);
        // ratio = num / den, both of one sign and away from zero
        const bool neg = mpfr_sgn(den.hi) < 0;
        if (neg) {
            ScaleIv(num, -1);
            ScaleIv(den, -1);
        }
        int sign = 2;
        if (mpfr_sgn(num.lo) > 0 && mpfr_sgn(den.lo) > 0) {
            mpfr_div(ratio.lo, num.lo, den.hi, MPFR_RNDD);
            mpfr_div(ratio.hi, num.hi, den.lo, MPFR_RNDU);
            // y* = ratio^(1 / (w - u)), the exponent enclosed too
            mpfr_sub(tmp, w, u, MPFR_RNDN);  // exact: a whole number or n
            Iv inv(p);
            mpfr_ui_div(inv.lo, 1, tmp, MPFR_RNDD);
            mpfr_ui_div(inv.hi, 1, tmp, MPFR_RNDU);
            const bool exactInverse = mpfr_equal_p(inv.lo, inv.hi);
            if (exactInverse) {
                PowPositive(y, ratio, inv.lo);
            } else {
                // monotone in the exponent on either side of 1: take every corner
                Iv a(p), b(p);
                PowPositive(a, ratio, inv.lo);
                PowPositive(b, ratio, inv.hi);
                mpfr_min(y.lo, a.lo, b.lo, MPFR_RNDD);
                mpfr_max(y.hi, a.hi, b.hi, MPFR_RNDU);
            }
            sign = ExactSignAt(r, c, y, p);
        }
        if (sign == 0 && mpfr_equal_p(y.lo, y.hi)) {
            // A tangent root at an exactly known point: one rate.
            // y - 1 exactly, then rounded once
            mpfr_t big;
            const long spread =
                std::min(std::labs(mpfr_get_exp(y.lo)), 1L << 20);  // beyond: no float
            mpfr_init2(big, p + static_cast<mpfr_prec_t>(spread) + 2);
            mpfr_sub_ui(big, y.lo, 1, MPFR_RNDN);
            const float i = mpfr_get_flt(big, MPFR_RNDN);
            mpfr_clear(big);
            mpfr_clears(u, w, tmp, nullptr);
            if (!(i > -1) || std::isinf(i)) return {RateStatus::None};
            return {RateStatus::One, i};
        }
        mpfr_clears(u, w, tmp, nullptr);
        if (sign == 1 || sign == -1) {
            // the ends' sign is that of c0 (g's at y -> 0)
            return {sign == t[0].sign ? RateStatus::None : RateStatus::NotUnique};
        }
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
    WideRange();
    for (const mpfr_prec_t p : kPrecisions) {
        Iv yi(p), t(p), q(p), c(p), one(p);
        Set(yi, y);
        mpfr_t e, tmp;
        mpfr_inits2(p, e, tmp, nullptr);
        mpfr_set_d(e, -n, MPFR_RNDN);  // a float: exact
        PowPositive(t, yi, e);
        Iv nn(p), m(p);
        Set(nn, n);
        Set(one, 1);
        // (1 - n)^2, 1 + 2n - 2n^2 and n^2, each enclosed
        Copy(m, nn);
        ScaleIv(m, -1);
        AddIv(m, m, one);  // 1 - n
        Iv m2(p), n2(p);
        MulIv(m2, m, m, tmp);
        MulIv(n2, nn, nn, tmp);
        Copy(c, n2);
        ScaleIv(c, -2);
        Iv twoN(p);
        Copy(twoN, nn);
        ScaleIv(twoN, 2);
        AddIv(c, c, twoN);
        AddIv(c, c, one);
        // t (m2 + c y + n2 y^2) - (1 + y)
        Copy(q, n2);
        MulIv(q, q, yi, tmp);
        AddIv(q, q, c);
        MulIv(q, q, yi, tmp);
        AddIv(q, q, m2);
        MulIv(q, q, t, tmp);
        AddIv(yi, yi, one);
        ScaleIv(yi, -1);
        AddIv(q, q, yi);
        mpfr_clears(e, tmp, nullptr);
        const int sign = SignOf(q);
        if (sign != 2) return sign;
    }
    return 2;
}

RateRoots GradientBeginning(const Relation& r)
{
    const int ends = r.K > 0 ? -1 : 1;  // the relation's sign at y -> 0 and y -> infinity
    // G'(1) = n (1 - n) (2n - 1) / 6: for n = 1/2 the minimum is at y = 1 itself,
    // where the relation is its limit X n (n - 1) / 2 - K = -X / 8 - K, exact in double.
    if (r.n == 0.5) {
        const double at1 = -r.X / 8 - r.K;
        if (at1 == 0) return {RateStatus::One, 0.0f};  // a tangent at i = 0
        return {(at1 > 0 ? 1 : -1) == ends ? RateStatus::None : RateStatus::NotUnique};
    }
    // G' > 0: beyond the minimum c.
    auto beyond = [&](double y, bool& ok) {
        const int e = SignOfGradientSlope(r.n, y);
        ok = e == 1 || e == -1;
        return e * (y > 1 ? 1 : -1) > 0;
    };
    bool ok = true;
    double lo = 0.5, hi = 2;
    for (int k = 0; k < 60 && beyond(lo, ok) && ok; ++k) lo /= 16;
    if (!ok || beyond(lo, ok)) return {RateStatus::Undecided};
    for (int k = 0; k < 60 && !beyond(hi, ok) && ok; ++k) hi *= 16;
    if (!ok || !beyond(hi, ok)) return {RateStatus::Undecided};
    for (int step = 0; step < 1100; ++step) {
        if (hi - lo < 0x1p-16 * hi && !(lo <= 1 && 1 <= hi)) {
            // The relation over all of [lo, hi], which holds c.
            for (const mpfr_prec_t p : kPrecisions) {
                const ExactCoefficients c(r, p);
                Iv y(p);
                mpfr_set_d(y.lo, lo, MPFR_RNDD);
                mpfr_set_d(y.hi, hi, MPFR_RNDU);
                const int sign = ExactSignAt(r, c, y, p);
                if (sign == ends) return {RateStatus::None};
                if (sign == -ends) return {RateStatus::NotUnique};
                if (p >= 640) break;  // narrow the bracket first
            }
        }
        double mid = lo + (hi - lo) / 2;
        if (mid == 1) mid = std::nextafter(1.0, 2.0);
        if (mid <= lo || mid >= hi) break;
        if (beyond(mid, ok))
            hi = mid;
        else
            lo = mid;
        if (!ok) break;
    }
    return {RateStatus::Undecided};  // a tangent, or c too close to 1 to tell
}

}  // namespace

RateRoots SolveRate(const CalcState& state)
{
    const Relation r = MakeRelation(state);
    for (const double v : {r.X, r.K, r.n, r.h})
        if (!std::isfinite(v)) return {RateStatus::None};
    // A negative base has no real power of a fractional exponent; 0 none of a negative one.
    if (r.rat && r.h < -1 && std::nearbyint(r.n) != r.n) return {RateStatus::None};
    if (r.rat && r.h == -1 && r.n < 0) return {RateStatus::None};

    // 等差: X times a series of the sign of n (n - 1) everywhere (Bernoulli's
    // inequality: y^n - n y + n - 1 has that sign for y != 1), so a known value
    // of the other sign has no rate. Descartes' bound alone leaves two open.
    if (r.divisor == 1) {
        const double nn = r.n * (r.n - 1);
        const int series = ((nn > 0) - (nn < 0)) * ((r.X > 0) - (r.X < 0));
        const int known = (r.K > 0) - (r.K < 0);
        if (series != known) return {RateStatus::None};
    }

    const auto terms = Terms(r);
    if (!terms) return {RateStatus::Undecided};
    if (terms->empty()) {  // every rate fits
        RateRoots every{RateStatus::NotUnique};
        every.every = true;
        return every;
    }

    int changes = 0;
    for (std::size_t k = 1; k < terms->size(); ++k)
        changes += (*terms)[k].sign != (*terms)[k - 1].sign;
    // The roots that clearing the denominator added, with their multiplicity.
    const int added = r.divisor == 0 ? 1 : r.divisor == 1 ? 2 : r.divisor == 2 && r.h > -1 ? 1 : 0;
    const int bound = changes - added;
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
    const double g =
        yn * ((c[5].value * y + c[4].value) * y + c[3].value) +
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
    // The third value comes from the value conversion row of this case.
    CalcState work = state;
    work.Cat = state.RCat;
    work.PayV = state.RPay;
    work.Val = state.RKnown == KnownPair::PS ? BaseValue::P : BaseValue::M;
    const std::size_t step = state.RKnown == KnownPair::PM ? 1 : 0;
    const Quantity third = state.RKnown == KnownPair::PM   ? Quantity::S
                           : state.RKnown == KnownPair::MS ? Quantity::P
                                                           : PeriodicQuantity(state.RCat);

    auto refuse = [&](std::string_view message, CalcOutcome outcome) {
        target.SetFieldText(ResultField::RateI, {});
        target.SetFieldText(RateFieldOf(third), {});
        target.ReportNoValue(message);
        return outcome;
    };

    const RateRoots roots = SolveRate(state);
    if (roots.status == RateStatus::NotUnique)
        return refuse(NotUniqueMessage(roots, decimalSeparator), CalcOutcome::NotUnique);
    if (roots.status != RateStatus::One) return refuse(kNoValueMessage, CalcOutcome::NoValue);

    work.i = roots.i;
    // 等差 with one period: the divisor for U from P is zero in exact arithmetic.
    const bool noDivisor =
        work.Cat == SeriesKind::Def && work.Val == BaseValue::P && work.n == 1.0f;
    // A float and a flag: GCC 12 at -O3 falsely warns of an unset optional here.
    float value = 0;
    bool hasValue = false;
    if (!noDivisor) {
        if (const auto v = FormulaSingle(CaseFormulas(work, Mode::ValueConversion)[step], work)) {
            value = *v;
            hasValue = true;
        }
    }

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
