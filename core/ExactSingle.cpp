#include "core/ExactSingle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/exact/Exact.h"
#include "core/exact/Ladder.h"

namespace orvanta::core {
namespace {

using exact::Ball;
using exact::Integer;
using exact::Rational;

// ---- the formula in balls ---------------------------------------------------

// One stack entry: its ball, and where it is a signed copy of a power that the
// run worked out, which one (two copies cancel exactly, which no ball shows:
// (1 + h)^n - (1 + i)^n with 1 + h = -(1 + i) and n even).
struct Entry {
    Ball v;
    int pow = -1;
    int sign = 1;
};

class BallRun {
public:
    // False where the formula is proven to have no value at this precision's
    // balls: a divisor exactly zero, a logarithm of a number not positive, a
    // power without a real value.
    bool Run(const Formula& formula, const CalcState& state, slong p, arb_t out)
    {
        m_powers.clear();
        std::size_t top = 0;
        for (const Formula::Op& op : formula.Ops()) {
            using Code = Formula::OpCode;
            bool ok = true;
            if (op.code == Code::Const || op.code == Code::Load) {
                Entry& e = m_stack[top++];
                arb_set_d(e.v, op.code == Code::Const ? op.value : state.Value(op.q));
                e.pow = -1;
                e.sign = 1;
                continue;
            }
            Entry& a = m_stack[top - (op.code == Code::Neg || op.code == Code::Log ? 1 : 2)];
            const Entry& b = m_stack[top - 1];
            switch (op.code) {
                case Code::Neg: arb_neg(a.v, a.v), a.sign = -a.sign; break;
                case Code::Log: ok = Log(a.v, p), a.pow = -1; break;
                case Code::Add: --top, AddSub(a, b, true, p); break;
                case Code::Sub: --top, AddSub(a, b, false, p); break;
                case Code::Mul: --top, exact::Mul(a.v, a.v, b.v, p), a.pow = -1; break;
                case Code::Div:
                    --top;
                    if (arb_is_zero(b.v)) return false;
                    arb_div(a.v, a.v, b.v, p);
                    a.pow = -1;
                    break;
                case Code::Pow: --top, ok = Pow(a, b, p); break;
                default: break;
            }
            if (!ok) return false;
        }
        arb_set(out, m_stack[0].v);
        return true;
    }

private:
    struct Power {
        Ball base, exponent, value;
    };

    static void AddSub(Entry& a, const Entry& b, bool add, slong p)
    {
        if (a.pow >= 0 && a.pow == b.pow && (add ? a.sign != b.sign : a.sign == b.sign)) {
            arb_zero(a.v);
        } else if (add) {
            exact::Add(a.v, a.v, b.v, p);
        } else {
            exact::Sub(a.v, a.v, b.v, p);
        }
        a.pow = -1;
    }

    static bool Log(arb_t x, slong p)
    {
        if (arb_is_nonpositive(x)) return false;
        if (!arb_is_positive(x)) {
            arb_indeterminate(x);
            return true;
        }
        if (arb_is_exact(x) && arf_cmp_si(arb_midref(x), 2) <= 0 &&
            arf_cmp_2exp_si(arb_midref(x), -1) >= 0) {
            Ball one;
            arb_one(one);
            exact::Sub(x, x, one, p);
            arb_log1p(x, x, p);
        } else {
            arb_log(x, x, p);
        }
        return true;
    }

    bool Pow(Entry& a, const Entry& b, slong p)
    {
        a.sign = 1;
        a.pow = -1;
        if (arb_is_zero(b.v)) {
            arb_one(a.v);
            return true;
        }
        if (arb_is_zero(a.v)) {
            if (arb_is_negative(b.v)) return false;
            if (arb_is_positive(b.v)) return true;  // stays 0
            arb_indeterminate(a.v);
            return true;
        }
        int sign = 1;
        if (arb_is_negative(a.v)) {
            // A negative base has a value only for a whole exponent, whose parity signs it.
            if (!arb_is_exact(b.v)) {
                arb_indeterminate(a.v);
                return true;
            }
            if (!arb_is_int(b.v)) return false;
            if (!arf_is_int_2exp_si(arb_midref(b.v), 1)) sign = -1;
            arb_neg(a.v, a.v);
        } else if (!arb_is_positive(a.v)) {
            arb_indeterminate(a.v);
            return true;
        }
        // Every power of one base to one exponent is worked out once per run.
        std::size_t k = 0;
        while (k < m_powers.size() &&
               !(arb_equal(m_powers[k].base, a.v) && arb_equal(m_powers[k].exponent, b.v)))
            ++k;
        if (k == m_powers.size()) {
            Power& w = m_powers.emplace_back();
            arb_set(w.base, a.v);
            arb_set(w.exponent, b.v);
            exact::PowPositive(w.value, a.v, b.v, p);
        }
        arb_set(a.v, m_powers[k].value);
        if (arb_is_exact(m_powers[k].base) && arb_is_exact(b.v)) a.pow = static_cast<int>(k);
        if (sign < 0) arb_neg(a.v, a.v), a.sign = -1;
        return true;
    }

    std::array<Entry, Formula::kMaxStack> m_stack;
    std::vector<Power> m_powers;
};

// ---- the formula in exact algebra --------------------------------------------
//
// Each value is a rational times powers r^(c / 2^j) of rationals r that are no
// perfect square, 0 < c < 2^j: floats are binary fractions, so every power of
// the formulas is one of those. Products and quotients stay exact; sums only
// of like terms, so that powers that cancel (a (1 + i)^n over -(1 + i)^n)
// leave a rational.

enum class Exact { Value, Undefined, Unavailable };

// Powers with more bits than this are not worked out exactly.
constexpr slong kRationalBits = 1 << 16;

struct Root {
    Rational base;  // no perfect square
    slong j;        // base^(1 / 2^j)
    std::uint64_t c;
};

struct Algebraic {
    Rational q;
    std::vector<Root> roots;  // by base and j, each c within (0, 2^j)
};

bool SameRoot(const Root& a, const Root& b) { return a.j == b.j && fmpq_equal(a.base, b.base); }

bool SameRoots(const Algebraic& a, const Algebraic& b)
{
    if (a.roots.size() != b.roots.size()) return false;
    for (std::size_t k = 0; k < a.roots.size(); ++k)
        if (!SameRoot(a.roots[k], b.roots[k]) || a.roots[k].c != b.roots[k].c) return false;
    return true;
}

// q times base^e, for a whole e whose power is small enough.
bool TimesPower(fmpq_t q, const fmpq_t base, slong e)
{
    const slong bits =
        static_cast<slong>(fmpz_bits(fmpq_numref(base)) + fmpz_bits(fmpq_denref(base)));
    if (e != 0 && bits * std::abs(e) > kRationalBits) return false;
    if (fmpq_is_zero(base) && e < 0) return false;
    Rational t;
    fmpq_pow_si(t, base, e);
    fmpq_mul(q, q, t);
    return true;
}

// a times base^(c / 2^j), c of any size.
bool MulRoot(Algebraic& a, const Root& r, std::int64_t c)
{
    const std::int64_t full = std::int64_t{1} << r.j;
    std::int64_t whole = c >= 0 ? c / full : -((-c + full - 1) / full);
    std::int64_t rest = c - whole * full;
    auto it =
        std::find_if(a.roots.begin(), a.roots.end(), [&](const Root& x) { return SameRoot(x, r); });
    if (it != a.roots.end()) {
        rest += static_cast<std::int64_t>(it->c);
        if (rest >= full) rest -= full, ++whole;
    }
    if (!TimesPower(a.q, r.base, whole)) return false;
    if (it != a.roots.end()) {
        if (rest == 0)
            a.roots.erase(it);
        else
            it->c = static_cast<std::uint64_t>(rest);
    } else if (rest != 0) {
        Root n{r.base, r.j, static_cast<std::uint64_t>(rest)};
        auto at = std::find_if(a.roots.begin(), a.roots.end(), [&](const Root& x) {
            const int cmp = fmpq_cmp(x.base, r.base);
            return cmp > 0 || (cmp == 0 && x.j > r.j);
        });
        a.roots.insert(at, std::move(n));
    }
    return true;
}

class AlgebraicRun {
public:
    Exact Run(const Formula& formula, const CalcState& state)
    {
        std::size_t top = 0;
        for (const Formula::Op& op : formula.Ops()) {
            using Code = Formula::OpCode;
            Algebraic* s = m_stack.data();
            Exact e = Exact::Value;
            switch (op.code) {
                case Code::Const:
                case Code::Load:
                    exact::SetRational(s[top].q,
                                       op.code == Code::Const ? op.value : state.Value(op.q));
                    s[top++].roots.clear();
                    break;
                case Code::Neg: fmpq_neg(s[top - 1].q, s[top - 1].q); break;
                case Code::Log: return Exact::Unavailable;  // a rational only at 1
                case Code::Add: --top, e = AddSub(s[top - 1], s[top], true); break;
                case Code::Sub: --top, e = AddSub(s[top - 1], s[top], false); break;
                case Code::Mul: --top, e = Mul(s[top - 1], s[top]); break;
                case Code::Div: --top, e = Div(s[top - 1], s[top]); break;
                case Code::Pow: --top, e = Pow(s[top - 1], s[top]); break;
            }
            if (e != Exact::Value) return e;
        }
        return m_stack[0].roots.empty() ? Exact::Value : Exact::Unavailable;
    }
    const fmpq* Result() const { return m_stack[0].q.get(); }

private:
    static Exact AddSub(Algebraic& a, const Algebraic& b, bool add)
    {
        if (fmpq_is_zero(b.q)) return Exact::Value;
        if (fmpq_is_zero(a.q)) {
            if (add)
                fmpq_set(a.q, b.q);
            else
                fmpq_neg(a.q, b.q);
            a.roots = b.roots;
            return Exact::Value;
        }
        if (!SameRoots(a, b)) return Exact::Unavailable;
        if (add)
            fmpq_add(a.q, a.q, b.q);
        else
            fmpq_sub(a.q, a.q, b.q);
        if (fmpq_is_zero(a.q)) a.roots.clear();
        return Exact::Value;
    }
    static Exact Mul(Algebraic& a, const Algebraic& b)
    {
        fmpq_mul(a.q, a.q, b.q);
        if (fmpq_is_zero(a.q)) {
            a.roots.clear();
            return Exact::Value;
        }
        for (const Root& r : b.roots)
            if (!MulRoot(a, r, static_cast<std::int64_t>(r.c))) return Exact::Unavailable;
        return Exact::Value;
    }
    static Exact Div(Algebraic& a, const Algebraic& b)
    {
        if (fmpq_is_zero(b.q)) return Exact::Undefined;
        fmpq_div(a.q, a.q, b.q);
        if (fmpq_is_zero(a.q)) {
            a.roots.clear();
            return Exact::Value;
        }
        for (const Root& r : b.roots)
            if (!MulRoot(a, r, -static_cast<std::int64_t>(r.c))) return Exact::Unavailable;
        return Exact::Value;
    }
    // x^y for a rational y = k / 2^j.
    Exact Pow(Algebraic& x, const Algebraic& y)
    {
        if (!y.roots.empty()) return Exact::Unavailable;
        if (fmpq_is_zero(y.q)) {
            fmpq_one(x.q);
            x.roots.clear();
            return Exact::Value;
        }
        if (fmpq_is_zero(x.q)) return fmpq_sgn(y.q) < 0 ? Exact::Undefined : Exact::Value;
        const fmpz* den = fmpq_denref(y.q);
        const slong j = static_cast<slong>(fmpz_val2(den));
        if (static_cast<slong>(fmpz_bits(den)) != j + 1) return Exact::Unavailable;  // not 2^j
        if (j >= 32 || fmpz_bits(fmpq_numref(y.q)) > 40) return Exact::Unavailable;
        const std::int64_t k = fmpz_get_si(fmpq_numref(y.q));
        if (!x.roots.empty()) {
            // (q r^(c/2^t))^k: only for a whole k.
            if (j != 0) return Exact::Unavailable;
            Algebraic out;
            fmpq_one(out.q);
            if (!TimesPower(out.q, x.q, k)) return Exact::Unavailable;
            for (const Root& r : x.roots)
                if (!MulRoot(out, r, static_cast<std::int64_t>(r.c) * k)) return Exact::Unavailable;
            std::swap(x, out);
            return Exact::Value;
        }
        bool negative = false;
        if (fmpq_sgn(x.q) < 0) {
            if (j != 0) return Exact::Undefined;
            fmpq_neg(x.q, x.q);
            negative = k % 2 != 0;
        }
        // The square roots that are exact, then a root of what is left.
        slong left = j;
        while (left > 0 && fmpz_is_square(fmpq_numref(x.q)) && fmpz_is_square(fmpq_denref(x.q))) {
            fmpz_sqrt(fmpq_numref(x.q), fmpq_numref(x.q));
            fmpz_sqrt(fmpq_denref(x.q), fmpq_denref(x.q));
            --left;
        }
        Root r{x.q, left, 0};
        fmpq_one(x.q);
        if (left == 0) {
            if (!TimesPower(x.q, r.base, k)) return Exact::Unavailable;
        } else if (!MulRoot(x, r, k)) {
            return Exact::Unavailable;
        }
        if (negative) fmpq_neg(x.q, x.q);
        return Exact::Value;
    }

    std::array<Algebraic, Formula::kMaxStack> m_stack;
};

// Rates and periods far below 1 cancel in the closed forms to about the sum of
// their binary orders (the terms in i^2 n beside 1, for one); fewer bits than
// that cannot settle anything, so those steps are skipped.
slong PrecisionFloor(const Formula& formula, const CalcState& state)
{
    slong bits = 64;
    bool seen[3] = {};
    for (const Formula::Op& op : formula.Ops()) {
        if (op.code != Formula::OpCode::Load) continue;
        const int k = op.q == Quantity::i   ? 0
                      : op.q == Quantity::h ? 1
                      : op.q == Quantity::n ? 2
                                            : -1;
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
    BallRun run;
    const slong floor = PrecisionFloor(formula, state);
    const exact::BallFunction value = [&](slong p, arb_t out) {
        if (p < floor && exact::NextPrecision(p) <= exact::kLastPrecision) {
            arb_indeterminate(out);  // too few bits to settle anything
            return true;
        }
        return run.Run(formula, state, p, out);
    };
    std::optional<Exact> algebraic;
    AlgebraicRun exactRun;
    const exact::ExactCompare compare = [&](const fmpq_t q) -> std::optional<int> {
        if (!algebraic) algebraic = exactRun.Run(formula, state);
        if (*algebraic != Exact::Value) return std::nullopt;
        return fmpq_cmp(exactRun.Result(), q);
    };
    // The cancellations of the closed forms over float inputs need at most some
    // 470 bits (the powers' own integer bits come on top inside them).
    const exact::SingleResult r = exact::RoundToSingle(value, compare, 1024);
    if (algebraic == Exact::Undefined) return {ExactKind::NoValue, 0};
    switch (r.kind) {
        case exact::Decided::Value: return {ExactKind::Value, r.value};
        case exact::Decided::NoValue: return {ExactKind::NoValue, 0};
        case exact::Decided::Unsettled: break;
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
