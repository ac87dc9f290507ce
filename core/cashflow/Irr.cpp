// Every rate of return, proven. With x = 1/(1 + r), NPV is f(x) = Σ c_k x^k
// over x > 0, and g(x) = (1 − x)·f(x) has at most two terms a row. The roots
// in x > 1 are those of the reversed g̃(u) = u^(N+1)·g(1/u) in 0 < u < 1, so
// both halves are searched on [0, 1] and x = u = 1 is settled exactly.
//
// A piece of [0, 1] is settled when an enclosure of g over it excludes 0 (no
// root), or one of g′ does (g monotone: one root exactly when the ends differ
// in sign); the enclosures are Taylor expansions at the piece's midpoint, whose
// only wide term is the last. Pieces are halved until all are settled. A
// multiple root never settles: then, and at once for small degrees, g is split
// into its square-free factors with FLINT and each factor, whose roots are
// simple, is searched alike. Descartes' rule on the amounts bounds the roots
// and settles one sign change at once; the roots found must agree with it in
// count and parity, or nothing is claimed, as when the work bound is reached.
#include "core/cashflow/Irr.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/cashflow/ResultText.h"

namespace orvanta::core::cashflow::detail {

using exact::Arf;
using exact::Ball;
using exact::Integer;
using exact::Rational;

namespace {

constexpr slong kSearchPrecision = 96;
// The work of the piece searches in all, in term operations (about 50 ns each
// here), before they give up and claim nothing: some 0.6 s, so that any input
// answers within a second.
constexpr long kPieceBudget = 12000000;
// A piece this narrow (2^-k of [0, 1]) that has not settled holds a multiple root.
constexpr slong kNarrowest = 80;
// Up to this degree the square-free factors are taken first.
constexpr slong kSmallDegree = 64;
// The dense square-free route is taken up to this degree.
constexpr slong kDenseDegree = 12000;

// Σ c_i x^(e_i): ascending exponents, no zero coefficient.
struct Sparse {
    std::vector<ulong> e;
    std::vector<Integer> c;
    bool empty() const { return c.empty(); }
    ulong top() const { return e.back(); }
};

Sparse Derivative(const Sparse& p)
{
    Sparse d;
    for (std::size_t i = 0; i < p.e.size(); ++i) {
        if (p.e[i] == 0) {
            continue;
        }
        d.e.push_back(p.e[i] - 1);
        d.c.emplace_back();
        fmpz_mul_ui(d.c.back(), p.c[i], p.e[i]);
    }
    return d;
}

// u^top · p(1/u), ascending again.
Sparse Reversed(const Sparse& p)
{
    Sparse r;
    for (std::size_t i = p.e.size(); i-- > 0;) {
        r.e.push_back(p.top() - p.e[i]);
        r.c.push_back(p.c[i]);
    }
    return r;
}

// p / x^(lowest exponent): the same roots on x > 0, and p(0) ≠ 0.
void DropLowPower(Sparse& p)
{
    if (p.empty()) {
        return;
    }
    const ulong low = p.e.front();
    for (auto& e : p.e) {
        e -= low;
    }
}

int Sign(const fmpz_t n) { return fmpz_sgn(n); }

// The ball of p at a ball x (a point or a piece).
void EvalBall(arb_t out, const Sparse& p, const arb_t x, slong prec)
{
    arb_t power, step, term;
    arb_init(power), arb_init(step), arb_init(term);
    arb_zero(out);
    arb_one(power);
    ulong at = 0;
    for (std::size_t i = 0; i < p.e.size(); ++i) {
        if (p.e[i] != at) {
            arb_pow_ui(step, x, p.e[i] - at, prec);
            arb_mul(power, power, step, prec);
            at = p.e[i];
        }
        arb_mul_fmpz(term, power, p.c[i], prec);
        arb_add(out, out, term, prec);
    }
    arb_clear(power), arb_clear(step), arb_clear(term);
}

// The exact sign of p at n/d (d > 0, n ≥ 0): Σ c_i n^(e_i) d^(top − e_i).
int ExactSign(const Sparse& p, const fmpz_t n, const fmpz_t d)
{
    Integer acc, npow, t;
    fmpz_one(npow);
    ulong at = 0;
    for (std::size_t i = 0; i < p.e.size(); ++i) {
        const ulong gap = p.e[i] - at;
        if (gap != 0) {
            fmpz_pow_ui(t, d, gap);
            fmpz_mul(acc, acc, t);
            fmpz_pow_ui(t, n, gap);
            fmpz_mul(npow, npow, t);
            at = p.e[i];
        }
        fmpz_addmul(acc, p.c[i], npow);
    }
    return Sign(acc);
}

int ExactSignAt(const Sparse& p, const fmpq_t x)
{
    return ExactSign(p, fmpq_numref(x), fmpq_denref(x));
}

// A rational whose denominator is a power of 2, exactly.
void DyadicToArf(arf_t out, const fmpq_t x)
{
    arf_set_fmpz(out, fmpq_numref(x));
    arf_mul_2exp_si(out, out, -static_cast<slong>(fmpz_val2(fmpq_denref(x))));
}

// The sign of p at a dyadic point: balls first, exactly when they hold 0.
int SignAt(const Sparse& p, const arf_t x, slong prec)
{
    arb_t bx, v;
    arb_init(bx), arb_init(v);
    arb_set_arf(bx, x);
    int sign = 0;
    bool known = false;
    for (slong q = prec; q <= 4 * prec && !known; q *= 2) {
        EvalBall(v, p, bx, q);
        if (arb_is_positive(v)) {
            sign = 1, known = true;
        } else if (arb_is_negative(v)) {
            sign = -1, known = true;
        }
    }
    arb_clear(bx), arb_clear(v);
    if (!known) {
        Rational q;
        arf_get_fmpq(q, x);
        sign = ExactSignAt(p, q);
    }
    return sign;
}

// p over the piece [a, b], narrowed by the mean value form with the derivative.
void EvalPiece(arb_t out, const Sparse& p, const Sparse& dp, const arb_t piece, slong prec)
{
    arb_t mid, at, slope, rad, mv;
    arb_init(mid), arb_init(at), arb_init(slope), arb_init(rad), arb_init(mv);
    arb_set_arf(mid, arb_midref(piece));
    EvalBall(at, p, mid, prec);
    EvalBall(slope, dp, piece, prec);
    arb_zero(rad);
    arb_add_error_mag(rad, arb_radref(piece));
    arb_mul(mv, slope, rad, prec);
    arb_add(mv, mv, at, prec);
    EvalBall(out, p, piece, prec);
    if (!arb_intersection(out, out, mv, prec)) {
        arb_set(out, mv);  // cannot happen for true enclosures; keep the sound one
    }
    arb_clear(mid), arb_clear(at), arb_clear(slope), arb_clear(rad), arb_clear(mv);
}

constexpr int kTaylorOrder = 8;

// The Taylor expansion of p^(order) at the midpoint m of a piece, built term
// by term of p: the coefficients p^(j)(m)/(j − order)! for j = order … top − 1,
// and the bound on sup |p^(top)| over the piece from its upper end.
class TaylorAtMidpoint {
public:
    TaylorAtMidpoint(int order, const arb_t piece, slong prec)
        : order_(order), top_(order + kTaylorOrder), prec_(prec),
          at_(static_cast<std::size_t>(kTaylorOrder))
    {
        arb_set_arf(m_, arb_midref(piece));
        arb_inv(inv_, m_, prec);
        // The upper end, for the bound: x^j rises with x ≥ 0.
        Arf hi;
        arb_get_ubound_arf(hi, piece, prec);
        arb_set_arf(upper_, hi);
        arb_one(pw_);
        arb_one(upw_);
    }

    // m^e and upper^e, from the previous term's powers.
    void PowersTo(ulong e)
    {
        if (e != e0_) {
            arb_pow_ui(step_, m_, e - e0_, prec_);
            arb_mul(pw_, pw_, step_, prec_);
            arb_pow_ui(step_, upper_, e - e0_, prec_);
            arb_mul(upw_, upw_, step_, prec_);
            e0_ = e;
        }
    }

    // The term c·x^e, with e ≥ order and its powers reached: its share of each
    // coefficient, c·e(e−1)…(e−j+1)·m^(e−j)/(j − order)!, and of the bound.
    void AddTerm(const fmpz_t c, ulong e)
    {
        arb_set_fmpz(coef_, c);
        for (int j = 0; j < order_; ++j) {
            arb_mul_ui(coef_, coef_, e - static_cast<ulong>(j), prec_);
        }
        arb_mul(term_, coef_, pw_, prec_);
        for (int j = 0; j < order_; ++j) {
            arb_mul(term_, term_, inv_, prec_);
        }
        for (int j = order_; j < top_ && e >= static_cast<ulong>(j); ++j) {
            const auto slot = static_cast<std::size_t>(j - order_);
            arb_add(at_[slot], at_[slot], term_, prec_);
            // The next order: times (e − j)/(j − order + 1) and 1/m.
            arb_mul_ui(term_, term_, e - static_cast<ulong>(j), prec_);
            arb_div_ui(term_, term_, static_cast<ulong>(j - order_ + 1), prec_);
            arb_mul(term_, term_, inv_, prec_);
            arb_mul_ui(coef_, coef_, e - static_cast<ulong>(j), prec_);
        }
        if (e >= static_cast<ulong>(top_)) {
            AddToBound();
        }
    }

    // Σ at[j] t^j over |t| ≤ r, plus the bound times r^K/K!.
    void Enclose(arb_t out, const arb_t piece)
    {
        const int k = kTaylorOrder;
        Ball t, r, acc;
        arb_zero(t);
        arb_add_error_mag(t, arb_radref(piece));
        arb_zero(acc);
        for (int j = k; j-- > 0;) {
            arb_mul(acc, acc, t, prec_);
            arb_add(acc, acc, at_[static_cast<std::size_t>(j)], prec_);
        }
        arb_set_ui(r, 0);
        arf_set_mag(arb_midref(r.get()), arb_radref(piece));
        arb_pow_ui(r, r, static_cast<ulong>(k), prec_);
        arb_mul(bound_, bound_, r, prec_);
        Ball fact;
        arb_fac_ui(fact, static_cast<ulong>(k), prec_);
        arb_div(bound_, bound_, fact, prec_);
        arb_add_error(acc, bound_);
        arb_set(out, acc);
    }

private:
    // |c|·e(e−1)…(e−top+1)·upper^(e−top)/K!: coef holds c·e…(e−top+1).
    void AddToBound()
    {
        arb_abs(term_, coef_);
        arb_mul(term_, term_, upw_, prec_);
        Ball up;
        arb_pow_ui(up, upper_, static_cast<ulong>(top_), prec_);
        arb_div(term_, term_, up, prec_);
        arb_add(bound_, bound_, term_, prec_);
    }

    const int order_, top_;  // derivatives order … top − 1 at m, top bounded
    const slong prec_;
    std::vector<Ball> at_;
    Ball m_, inv_, pw_, step_, term_, upper_, upw_, bound_, coef_;
    ulong e0_ = 0;
};

// p^(order) over the piece by its Taylor expansion at the midpoint: the
// derivatives there are point balls, nearly exact, and only the last term's
// bound, sup |p^(order+K)|·r^K/K!, carries the width of the piece. On high
// degrees this settles pieces hundreds of times wider than the plain ball.
void TaylorPiece(arb_t out, const Sparse& p, int order, const arb_t piece, slong prec)
{
    TaylorAtMidpoint taylor(order, piece, prec);
    for (std::size_t i = 0; i < p.e.size(); ++i) {
        taylor.PowersTo(p.e[i]);
        if (p.e[i] >= static_cast<ulong>(order)) {
            taylor.AddTerm(p.c[i], p.e[i]);
        }
    }
    taylor.Enclose(out, piece);
}

// One isolated root of a polynomial on [0, 1]: an interval (a, b) with p(a),
// p(b) of the signs given and p monotone on it, or the exact point a = b.
struct Isolated {
    const Sparse* p = nullptr;
    bool reversed = false;  // u-half: r = u − 1; else x-half: r = 1/x − 1
    Rational a, b;
    int signA = 0, signB = 0;
    bool point = false;
    int multiplicity = 1;
};

// The piece search of one polynomial on [0, 1), with m its multiplicity at 1.
struct Search {
    const Sparse& p;
    std::vector<Sparse> d;  // p, p′, … p^(m+1)
    int m;
    bool reversed;
    long* budget;
    bool failed = false;
    bool multipleSuspected = false;
    std::vector<Isolated> found;

    Search(const Sparse& poly, int atOne, bool rev, long* left)
        : p(poly), m(atOne), reversed(rev), budget(left)
    {
        d.push_back(p);
        for (int k = 0; k <= std::max(m, 1); ++k) {
            d.push_back(Derivative(d.back()));
        }
    }

    bool Excludes(int order, const arb_t piece)
    {
        Ball v;
        const long terms = static_cast<long>(p.e.size());
        *budget -= (kTaylorOrder + order + 4) * terms;
        TaylorPiece(v, p, order, piece, kSearchPrecision);
        if (!arb_contains_zero(v)) {
            return true;
        }
        // Wide pieces near 0 are settled better by the plain ball.
        *budget -= 12 * terms;
        EvalPiece(v, d[static_cast<std::size_t>(order)], d[static_cast<std::size_t>(order) + 1],
                  piece, kSearchPrecision);
        return !arb_contains_zero(v);
    }

    void AddPoint(const arf_t x)
    {
        Isolated iso;
        iso.p = &p;
        iso.reversed = reversed;
        arf_get_fmpq(iso.a, x);
        fmpq_set(iso.b, iso.a);
        iso.point = true;
        for (const auto& f : found) {
            if (f.point && fmpq_equal(f.a, iso.a)) {
                return;
            }
        }
        found.push_back(std::move(iso));
    }

    // A monotone piece [a, b]: a root at an end is a point, opposite signs at
    // the ends an interval of one root.
    void AddRootsOfMonotone(const arf_t a, const arf_t b)
    {
        const int sa = SignAt(p, a, kSearchPrecision);
        const int sb = SignAt(p, b, kSearchPrecision);
        if (sa == 0) {
            AddPoint(a);
        }
        if (sb == 0) {
            AddPoint(b);
        }
        if (sa * sb < 0) {
            Isolated iso;
            iso.p = &p;
            iso.reversed = reversed;
            arf_get_fmpq(iso.a, a);
            arf_get_fmpq(iso.b, b);
            iso.signA = sa;
            iso.signB = sb;
            found.push_back(std::move(iso));
        }
    }

    // Whether the piece [a, b] is settled: no root in it, or p monotone on it
    // and its roots added.
    bool Settles(const arf_t a, const arf_t b)
    {
        Ball ball;
        arb_set_interval_arf(ball, a, b, kSearchPrecision);
        if (arf_is_one(b)) {
            // g^(m) ≠ 0 on [a, 1] with g … g^(m−1) zero at 1: no root in [a, 1).
            return Excludes(m, ball);
        }
        if (Excludes(0, ball)) {
            return true;
        }
        if (Excludes(1, ball)) {
            AddRootsOfMonotone(a, b);
            return true;
        }
        return false;
    }

    // Pieces [lo, lo + 1] / 2^depth.
    struct Piece {
        Integer lo;
        slong depth;
    };

    bool SettlesPiece(const Piece& piece)
    {
        Arf a, b;
        arf_set_fmpz(a, piece.lo);
        arf_mul_2exp_si(a, a, -piece.depth);
        arf_set_fmpz(b, piece.lo);
        arf_add_ui(b, b, 1, ARF_PREC_EXACT, ARF_RND_DOWN);
        arf_mul_2exp_si(b, b, -piece.depth);
        return Settles(a, b);
    }

    // Halves until every piece is settled, the work bound is spent, or a piece
    // too narrow to be anything but a multiple root is left.
    void Run()
    {
        std::vector<Piece> stack;
        stack.push_back({Integer(), 0});
        while (!stack.empty()) {
            *budget -= 8 * static_cast<long>(p.e.size());  // the signs at the ends
            if (*budget < 0) {
                failed = true;
                return;
            }
            Piece piece = std::move(stack.back());
            stack.pop_back();
            if (SettlesPiece(piece)) {
                continue;
            }
            if (piece.depth >= kNarrowest) {
                multipleSuspected = true;
                return;
            }
            Integer lo2;
            fmpz_mul_2exp(lo2, piece.lo, 1);
            Integer hi2;
            fmpz_add_ui(hi2, lo2, 1);
            // The upper half first, so that pieces leave the stack in descending order.
            stack.push_back({std::move(lo2), piece.depth + 1});
            stack.push_back({std::move(hi2), piece.depth + 1});
        }
    }
};

// The multiplicity of 1 as a root of p (p(1) = 0 counted), exactly.
int MultiplicityAtOne(const Sparse& p)
{
    Sparse q = p;
    int m = 0;
    while (!q.empty()) {
        Integer s;
        for (const auto& c : q.c) {
            fmpz_add(s, s, c);
        }
        if (!fmpz_is_zero(s)) {
            break;
        }
        ++m;
        q = Derivative(q);
    }
    return m;
}

Sparse FromDense(const fmpz_poly_t f)
{
    Sparse s;
    for (slong i = 0; i < fmpz_poly_length(f); ++i) {
        if (!fmpz_is_zero(fmpz_poly_get_coeff_ptr(f, i))) {
            s.e.push_back(static_cast<ulong>(i));
            s.c.emplace_back();
            fmpz_set(s.c.back(), fmpz_poly_get_coeff_ptr(f, i));
        }
    }
    return s;
}

// r of an x or u value.
void RateOf(arb_t r, const arb_t t, bool reversed, slong prec)
{
    if (reversed) {
        arb_sub_ui(r, t, 1, prec);
    } else {
        arb_inv(r, t, prec);
        arb_sub_ui(r, r, 1, prec);
    }
}

// Whether b − a ≤ 2^-bits · a (a > 0).
bool NarrowEnough(const Isolated& iso, slong bits)
{
    if (fmpq_is_zero(iso.a)) {
        return false;
    }
    Rational width;
    fmpq_sub(width, iso.b, iso.a);
    fmpq_div(width, width, iso.a);
    fmpq_mul_2exp(width, width, static_cast<ulong>(bits));
    return fmpz_cmp(fmpq_numref(width.get()), fmpq_denref(width.get())) <= 0;
}

// Moves an end of the interval to t by the sign of p there.
void Cut(Isolated& iso, const arf_t t, int sign)
{
    Rational q;
    arf_get_fmpq(q, t);
    if (sign == 0) {
        fmpq_set(iso.a, q);
        fmpq_set(iso.b, q);
        iso.point = true;
    } else if (sign == iso.signA) {
        fmpq_set(iso.a, q);
    } else {
        fmpq_set(iso.b, q);
    }
}

// Newton's steps from inside the interval toward the root, at `prec` bits:
// only a guess; the interval moves only where the signs prove it.
bool NewtonGuess(const Isolated& iso, const Sparse& dp, arf_t t, slong prec)
{
    Ball lo, hi, bt, v, d;
    arb_set_fmpq(lo, iso.a, prec);
    arb_set_fmpq(hi, iso.b, prec);
    arf_add(t, arb_midref(lo.get()), arb_midref(hi.get()), prec, ARF_RND_NEAR);
    arf_mul_2exp_si(t, t, -1);
    arf_t step, tol;
    arf_init(step), arf_init(tol);
    arf_sub(tol, arb_midref(hi.get()), arb_midref(lo.get()), 30, ARF_RND_UP);
    bool ok = false;
    for (int k = 0; k < 40; ++k) {
        arb_set_arf(bt, t);
        EvalBall(v, *iso.p, bt, prec);
        EvalBall(d, dp, bt, prec);
        if (arf_is_zero(arb_midref(d.get())) || !arb_is_finite(v) || !arb_is_finite(d)) {
            break;
        }
        arf_div(step, arb_midref(v.get()), arb_midref(d.get()), prec, ARF_RND_NEAR);
        arf_sub(t, t, step, prec, ARF_RND_NEAR);
        if (arf_cmp(t, arb_midref(lo.get())) <= 0 || arf_cmp(t, arb_midref(hi.get())) >= 0) {
            break;
        }
        arf_abs(step, step);
        // Converged to the working precision: the step is below the ball's noise.
        arf_mul_2exp_si(tol, t, -(prec - 8));
        arf_abs(tol, tol);
        if (arf_cmp(step, tol) <= 0 || arb_contains_zero(v)) {
            ok = true;
            break;
        }
    }
    arf_clear(step), arf_clear(tol);
    return ok;
}

// Narrows an isolated root until its interval is below 2^-bits relative:
// Newton's guess bracketed tightly and proven by the signs at both sides,
// halving where a guess fails.
void Narrow(Isolated& iso, slong bits)
{
    if (iso.point || NarrowEnough(iso, bits)) {
        return;
    }
    const Sparse dp = Derivative(*iso.p);
    const slong prec = bits + 32;
    Rational mid;
    arf_t t, side, w;
    arf_init(t), arf_init(side), arf_init(w);
    int failures = 0;
    while (!iso.point && !NarrowEnough(iso, bits)) {
        if (failures < 3 && !fmpq_is_zero(iso.a) && NewtonGuess(iso, dp, t, prec)) {
            // A bracket of a quarter of the wanted width on either side.
            arf_mul_2exp_si(w, t, -(bits + 2));
            arf_abs(w, w);
            // Each side moves an end only from strictly inside the interval.
            const auto inside = [&iso](const arf_t x) {
                Rational q;
                arf_get_fmpq(q, x);
                return fmpq_cmp(iso.a, q) < 0 && fmpq_cmp(q, iso.b) < 0;
            };
            arf_sub(side, t, w, prec + 8, ARF_RND_DOWN);
            if (inside(side)) {
                Cut(iso, side, SignAt(*iso.p, side, prec));
            }
            arf_add(side, t, w, prec + 8, ARF_RND_UP);
            if (!iso.point && inside(side)) {
                Cut(iso, side, SignAt(*iso.p, side, prec));
            }
            if (!NarrowEnough(iso, bits)) {
                ++failures;
            }
            continue;
        }
        fmpq_add(mid, iso.a, iso.b);
        fmpq_div_2exp(mid, mid, 1);
        DyadicToArf(t, mid);
        Cut(iso, t, SignAt(*iso.p, t, prec));
        if (failures >= 3 && (++failures % 8) == 0) {
            failures = 0;  // try Newton again once the halving has closed in
        }
    }
    arf_clear(t), arf_clear(side), arf_clear(w);
}

// sign(root's rate − q), exactly.
std::optional<int> CompareRate(Isolated& iso, const fmpq_t q)
{
    Rational t;
    fmpq_add_si(t, q, 1);  // 1 + q
    if (fmpq_sgn(t) <= 0) {
        return 1;  // every rate lies above −1
    }
    if (!iso.reversed) {
        fmpq_inv(t, t);  // x = 1/(1 + q); r falls as x rises
    }
    const int dir = iso.reversed ? 1 : -1;
    if (iso.point) {
        return dir * fmpq_cmp(iso.a, t);
    }
    if (fmpq_cmp(t, iso.a) <= 0) {
        return dir;
    }
    if (fmpq_cmp(t, iso.b) >= 0) {
        return -dir;
    }
    const int s = ExactSignAt(*iso.p, t);
    if (s == 0) {
        return 0;
    }
    return s == iso.signA ? dir : -dir;
}

exact::DecimalResult RoundRoot(Isolated& iso, int digits)
{
    const exact::BallFunction ball = [&iso](slong prec, arb_t out) {
        Narrow(iso, prec / 2 + 8);
        Ball t, lo, hi;
        arb_set_fmpq(lo, iso.a, prec);
        arb_set_fmpq(hi, iso.b, prec);
        arb_union(t, lo, hi, prec);
        RateOf(out, t, iso.reversed, prec);
        return true;
    };
    const exact::ExactCompare exactly = [&iso](const fmpq_t q) { return CompareRate(iso, q); };
    return exact::RoundToDecimal(ball, digits, exactly);
}

double ApproxRate(Isolated& iso)
{
    Ball lo, hi, t, r;
    arb_set_fmpq(lo, iso.a, 64);
    arb_set_fmpq(hi, iso.b, 64);
    arb_union(t, lo, hi, 64);
    RateOf(r, t, iso.reversed, 64);
    return arf_get_d(arb_midref(r.get()), ARF_RND_NEAR);
}

// The rate order: x-half roots are rates ≥ 0 (x ≤ 1) in reverse order of x.
bool RateLess(const Isolated& a, const Isolated& b)
{
    if (a.reversed != b.reversed) {
        return a.reversed;  // u < 1: rates below 0
    }
    const int c = fmpq_cmp(a.b, b.a) <= 0 ? -1 : 1;
    return a.reversed ? c < 0 : c > 0;
}

// Whether two roots of one half may be the same point as far as their
// intervals show: the roots lie inside open intervals, or are the points.
bool Overlap(const Isolated& p, const Isolated& q)
{
    if (p.reversed != q.reversed) {
        return false;
    }
    const fmpq* lo = fmpq_cmp(p.a, q.a) >= 0 ? p.a.get() : q.a.get();
    const fmpq* hi = fmpq_cmp(p.b, q.b) <= 0 ? p.b.get() : q.b.get();
    if (p.point && q.point) {
        return fmpq_equal(p.a, q.a);
    }
    if (p.point || q.point) {
        const Isolated& at = p.point ? p : q;
        const Isolated& in = p.point ? q : p;
        return fmpq_cmp(in.a, at.a) < 0 && fmpq_cmp(at.a, in.b) < 0;
    }
    return fmpq_cmp(lo, hi) < 0;
}

bool Separate(std::vector<Isolated>& roots)
{
    for (slong bits = 16; bits <= 4096; bits += 16) {
        bool any = false;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            for (std::size_t j = i + 1; j < roots.size(); ++j) {
                if (Overlap(roots[i], roots[j])) {
                    if (roots[i].point && roots[j].point) {
                        return false;  // one root twice: a fault, claim nothing
                    }
                    Narrow(roots[i], bits);
                    Narrow(roots[j], bits);
                    any = true;
                }
            }
        }
        if (!any) {
            return true;
        }
    }
    return false;
}

// One polynomial's roots on both halves; `multiple` when a piece never settled.
bool SearchBoth(const Sparse& g, const Sparse& gr, int m, long* budget,
                std::vector<Isolated>& out, bool& multiple)
{
    Search lowHalf(g, m, false, budget);
    lowHalf.Run();
    if (lowHalf.failed || lowHalf.multipleSuspected) {
        multiple = lowHalf.multipleSuspected;
        return false;
    }
    Search highHalf(gr, m, true, budget);
    highHalf.Run();
    if (highHalf.failed || highHalf.multipleSuspected) {
        multiple = highHalf.multipleSuspected;
        return false;
    }
    for (auto& r : lowHalf.found) {
        out.push_back(std::move(r));
    }
    for (auto& r : highHalf.found) {
        out.push_back(std::move(r));
    }
    return true;
}

// g = (1 − x)·f = Σ_rows c (x^s − x^(next s)): two terms a row at most.
Sparse TimesOneLessX(const IntFlow& flow)
{
    const std::size_t rows = flow.amount.size();
    Sparse g;
    Integer previous;
    for (std::size_t r = 0; r <= rows; ++r) {
        Integer c;
        if (r < rows) {
            fmpz_sub(c, flow.amount[r], previous);
            fmpz_set(previous, flow.amount[r]);
        } else {
            fmpz_neg(c, previous);
        }
        if (!fmpz_is_zero(c)) {
            g.e.push_back(static_cast<ulong>(r < rows ? flow.start[r] : flow.last + 1));
            g.c.push_back(std::move(c));
        }
    }
    return g;
}

// Descartes' bound: the sign changes of the amounts, zeros skipped.
int SignChanges(const IntFlow& flow)
{
    int changes = 0;
    int lastSign = 0;
    for (const auto& c : flow.amount) {
        const int s = Sign(c);
        if (s != 0) {
            changes += lastSign != 0 && s != lastSign;
            lastSign = s;
        }
    }
    return changes;
}

// One sign change and a simple root of g at 1: exactly one simple root of f, in
// the half where f changes sign. f(0) is the first amount's sign, f(1) = −g′(1),
// f(∞) the last's.
Isolated TheOnlyRoot(const Sparse& g, const Sparse& gr)
{
    Integer f1;
    for (std::size_t i = 0; i < g.e.size(); ++i) {
        fmpz_submul_ui(f1, g.c[i], g.e[i]);
    }
    // f(1) ≠ 0 since 1 is a simple root of g.
    Isolated iso;
    const int first = Sign(g.c.front());
    if (Sign(f1) != first) {
        iso.p = &g;
        iso.reversed = false;
        iso.signA = first;
        iso.signB = Sign(f1);  // g = (1 − x) f just below 1
    } else {
        iso.p = &gr;
        iso.reversed = true;
        iso.signA = Sign(gr.c.front());
        iso.signB = -Sign(f1);  // g̃(u) = u^N (u − 1) f(1/u) just below 1
    }
    fmpq_zero(iso.a);
    fmpq_one(iso.b);
    return iso;
}

// The square-free polynomials a search runs on, which the roots found point
// into: reserved at once, so that they never move.
struct FactorOwners {
    std::vector<Sparse> factors;
    std::vector<Sparse> reversed;
};

// The dense square-free route: g = Π s_j^j, each s_j with simple roots, each
// searched alike; its roots carry j as their multiplicity. False when a search
// gave up or g is too long for it; rootsAtOne then tells nothing.
bool SearchSquareFreeFactors(const Sparse& g, long* budget, FactorOwners& owners,
                             std::vector<Isolated>& roots, int& rootsAtOne)
{
    if (static_cast<slong>(g.top()) > kDenseDegree) {
        return false;
    }
    exact::IntPoly dense;
    for (std::size_t i = 0; i < g.e.size(); ++i) {
        fmpz_poly_set_coeff_fmpz(dense, static_cast<slong>(g.e[i]), g.c[i]);
    }
    fmpz_poly_factor_t fac;
    fmpz_poly_factor_init(fac);
    fmpz_poly_factor_squarefree(fac, dense);
    owners.factors.reserve(static_cast<std::size_t>(fac->num));
    owners.reversed.reserve(static_cast<std::size_t>(fac->num));
    bool settled = true;
    rootsAtOne = 0;
    for (slong j = 0; j < fac->num && settled; ++j) {
        Sparse& factor = owners.factors.emplace_back(FromDense(fac->p + j));
        DropLowPower(factor);
        Sparse& reversed = owners.reversed.emplace_back(Reversed(factor));
        DropLowPower(reversed);
        const int m = MultiplicityAtOne(factor);
        const int k = static_cast<int>(fac->exp[j]);
        if (m > 0) {
            rootsAtOne = k - 1;
        }
        if (factor.e.size() < 2) {
            continue;  // a constant or a power of x: no root on x > 0
        }
        std::vector<Isolated> part;
        bool again = false;
        settled = SearchBoth(factor, reversed, m, budget, part, again);
        for (auto& r : part) {
            r.multiplicity = k;
            roots.push_back(std::move(r));
        }
    }
    fmpz_poly_factor_clear(fac);
    return settled;
}

// Every root of f in x > 0 but x = 1, isolated: the one simple root at once;
// for small degrees, or where a piece search suspects a multiple root, those
// of the square-free factors. False when the search gave up.
bool FindRoots(const Sparse& g, const Sparse& gr, int changes, int mOne, FactorOwners& owners,
               std::vector<Isolated>& roots, int& rootsAtOne)
{
    if (changes == 1 && mOne == 1) {
        roots.push_back(TheOnlyRoot(g, gr));
        return true;
    }
    long budget = kPieceBudget;
    bool multiple = false;
    bool settled = false;
    if (static_cast<slong>(g.top()) <= kSmallDegree) {
        // Small degrees: the square-free factors at once, cheaper than a
        // multiple root's pieces halved to the end first.
        multiple = true;
    } else {
        settled = SearchBoth(g, gr, mOne, &budget, roots, multiple);
    }
    if (!settled && multiple) {
        roots.clear();
        settled = SearchSquareFreeFactors(g, &budget, owners, roots, rootsAtOne);
    }
    return settled;
}

// The rate 0 (x = 1) as a root of f, exactly.
Isolated RootAtZeroRate(const Sparse& g, int multiplicity)
{
    Isolated iso;
    iso.p = &g;
    fmpq_one(iso.a);
    fmpq_one(iso.b);
    iso.point = true;
    iso.reversed = true;
    iso.multiplicity = multiplicity;
    return iso;
}

// Descartes: the count with multiplicity is the number of sign changes less
// an even number. Anything else is a fault.
bool AgreesWithDescartes(const std::vector<Isolated>& roots, int changes)
{
    int count = 0;
    for (const auto& r : roots) {
        count += r.multiplicity;
    }
    return count <= changes && (changes - count) % 2 == 0;
}

// Each root, in order, rounded to 7 digits; two neighbours that show alike get
// more until they differ. None when a rounding is not decided.
std::optional<std::vector<std::string>> DistinctRateTexts(std::vector<Isolated>& roots,
                                                          std::string_view decimalSeparator)
{
    std::vector<int> digits(roots.size(), kRateDigits);
    std::vector<std::string> texts(roots.size());
    std::vector<bool> stale(roots.size(), true);
    for (int round = 0; round < 64; ++round) {
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (!stale[i]) {
                continue;
            }
            const exact::DecimalResult d = RoundRoot(roots[i], digits[i]);
            if (d.kind != exact::Decided::Value) {
                return std::nullopt;
            }
            texts[i] = DecimalResultText(d, digits[i], decimalSeparator);
            stale[i] = false;
        }
        bool alike = false;
        for (std::size_t i = 0; i + 1 < roots.size(); ++i) {
            if (texts[i] == texts[i + 1]) {
                alike = true;
                ++digits[i], ++digits[i + 1];
                stale[i] = stale[i + 1] = true;
            }
        }
        if (!alike) {
            break;
        }
    }
    return texts;
}

}  // namespace

IntFlow ToIntFlow(const std::vector<Row>& rows)
{
    IntFlow flow;
    long scale = 0;
    bool any = false;
    for (const Row& row : rows) {
        if (row.amount.digits != 0 && (!any || row.amount.exponent < scale)) {
            scale = row.amount.exponent;
            any = true;
        }
    }
    flow.scale = scale;
    long at = 0;
    for (const Row& row : rows) {
        Integer v;
        fmpz_set_si(v, row.amount.digits);
        if (row.amount.digits != 0) {
            Integer ten;
            fmpz_set_ui(ten, 10);
            fmpz_pow_ui(ten, ten, static_cast<ulong>(row.amount.exponent - scale));
            fmpz_mul(v, v, ten);
        }
        flow.amount.push_back(std::move(v));
        flow.start.push_back(at);
        at += row.count;
    }
    flow.last = at - 1;
    return flow;
}

RatesAnswer RatesOfReturn(const IntFlow& flow, std::string_view decimalSeparator)
{
    RatesAnswer answer;
    Sparse g = TimesOneLessX(flow);
    if (g.empty()) {
        answer.kind = RatesAnswer::Kind::EveryRate;
        return answer;
    }
    const int changes = SignChanges(flow);
    if (changes == 0) {
        return answer;  // no rate of return
    }
    DropLowPower(g);
    const int mOne = MultiplicityAtOne(g);  // ≥ 1: g(1) = 0 always

    Sparse gr = Reversed(g);
    DropLowPower(gr);
    std::vector<Isolated> roots;
    FactorOwners owners;  // for the dense route
    int rootsAtOne = mOne - 1;  // f's multiplicity at x = 1 (r = 0)
    if (!FindRoots(g, gr, changes, mOne, owners, roots, rootsAtOne)) {
        answer.kind = RatesAnswer::Kind::Unproven;
        return answer;
    }
    if (rootsAtOne > 0) {
        roots.push_back(RootAtZeroRate(g, rootsAtOne));
    }
    // Roots of different square-free factors may have overlapping intervals:
    // narrow them until no two overlap, so that their order is proven.
    if (!AgreesWithDescartes(roots, changes) || !Separate(roots)) {
        answer.kind = RatesAnswer::Kind::Unproven;
        return answer;
    }
    std::sort(roots.begin(), roots.end(), RateLess);
    const auto texts = DistinctRateTexts(roots, decimalSeparator);
    if (!texts) {
        answer.kind = RatesAnswer::Kind::Unproven;
        return answer;
    }
    for (std::size_t i = 0; i < roots.size(); ++i) {
        RateOfReturn rate;
        rate.multiple = roots[i].multiplicity > 1;
        rate.text = (*texts)[i] + (rate.multiple ? std::string(kMultipleRoot) : std::string());
        rate.value = ApproxRate(roots[i]);
        answer.rates.push_back(std::move(rate));
    }
    return answer;
}

}  // namespace orvanta::core::cashflow::detail
