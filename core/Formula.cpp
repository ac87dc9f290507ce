/*
 * Turns a formula text into a postfix program and runs it on a small value stack, carrying beside
 * each double a bound on its distance from the exact result. Parse lets a recursive-descent parser
 * append operations to the new formula while counting the stack depth they will need. A text
 * needing more than kMaxStack entries is refused, which is why the evaluation loop can index its
 * fixed array without checks. The arithmetic goes through the functions in bounded, which answer
 * with an infinite bound where they cannot limit the error.
 */
#include "core/Formula.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvanta::core {

namespace {

// Case matters: i, h and n are names only in lower case, the rest only in upper case.
std::optional<Quantity> QuantityNamed(char c)
{
    switch (c) {
        case 'P': return Quantity::P;
        case 'S': return Quantity::S;
        case 'M': return Quantity::M;
        case 'U': return Quantity::U;
        case 'A': return Quantity::A;
        case 'i': return Quantity::i;
        case 'h': return Quantity::h;
        case 'n': return Quantity::n;
        case 'C': return Quantity::C;
        case 'R': return Quantity::R;
        default: return std::nullopt;
    }
}

}  // namespace

// Recursive descent over: expr = term {(+|-) term}; term = power {(*|/) power};
// power = unary {^ unary}, applied left to right; unary = [-] primary;
// primary = number | name | LOG(expr) | (expr).
class Formula::Parser {
public:
    Parser(std::string_view text, std::vector<Op>& ops) : m_text(text), m_ops(ops) {}

    // The target is stored before the right-hand side is read, so it may have changed even when
    // this returns false; Parse then drops the whole formula.
    bool Assignment(Quantity& target)
    {
        Skip();
        if (m_pos >= m_text.size()) return false;
        const auto q = QuantityNamed(m_text[m_pos]);
        if (!q) return false;
        ++m_pos;
        if (!Eat('=')) return false;
        target = *q;
        if (!Expr()) return false;
        Skip();
        // Expr stops at the first character it cannot use, so leftover text such as the M in "S =
        // P M" is caught only here.
        return m_pos == m_text.size() && m_maxDepth <= kMaxStack;
    }

private:
    void Skip()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
    }
    // Moves past blanks even when the answer is false, so callers may test several operators in
    // turn.
    bool Peek(char c)
    {
        Skip();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    bool Eat(char c)
    {
        if (!Peek(c)) return false;
        ++m_pos;
        return true;
    }
    // depthChange is the net effect on the evaluation stack: +1 for a push, 0 for an operation in
    // place, -1 for two operands becoming one. "1 - (1 + i) ^ -n" peaks at 3, when i and later n
    // is loaded.
    void Emit(OpCode code, int depthChange, double value = 0, Quantity q = Quantity::P)
    {
        m_ops.push_back({code, value, q});
        m_depth += depthChange;
        if (m_depth > static_cast<int>(m_maxDepth)) m_maxDepth = static_cast<std::size_t>(m_depth);
    }

    bool Expr()
    {
        if (!Term()) return false;
        for (;;) {
            if (Eat('+')) {
                if (!Term()) return false;
                // Emitted after both operands and before the next operator is read, so "P - M + S"
                // runs as (P - M) + S.
                Emit(OpCode::Add, -1);
            } else if (Eat('-')) {
                if (!Term()) return false;
                Emit(OpCode::Sub, -1);
            } else {
                return true;
            }
        }
    }
    bool Term()
    {
        if (!Power()) return false;
        for (;;) {
            if (Eat('*')) {
                if (!Power()) return false;
                Emit(OpCode::Mul, -1);
            } else if (Eat('/')) {
                if (!Power()) return false;
                Emit(OpCode::Div, -1);
            } else {
                return true;
            }
        }
    }
    bool Power()
    {
        if (!Unary()) return false;
        // The loop makes powers group from the left: 2 ^ 3 ^ 2 is 64, not 512.
        while (Eat('^')) {
            if (!Unary()) return false;
            Emit(OpCode::Pow, -1);
        }
        return true;
    }
    bool Unary()
    {
        // The minus belongs to the operand and so binds tighter than ^: -2 ^ 2 is 4. Only one is
        // accepted, as Primary takes no sign.
        if (Eat('-')) {
            if (!Primary()) return false;
            Emit(OpCode::Neg, 0);
            return true;
        }
        return Primary();
    }
    bool Primary()
    {
        Skip();
        if (m_pos >= m_text.size()) return false;
        const char c = m_text[m_pos];
        if (Eat('(')) return Expr() && Eat(')');
        if (std::isdigit(static_cast<unsigned char>(c))) {
            double value = 0;
            while (m_pos < m_text.size() &&
                   std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                // Whole numbers only: a decimal point ends the number and fails the parse.
                // Evaluation treats constants as exact, which holds for integers up to 2^53.
                value = value * 10 + (m_text[m_pos++] - '0');
            }
            Emit(OpCode::Const, +1, value);
            return true;
        }
        if (m_text.substr(m_pos, 3) == "LOG") {
            m_pos += 3;
            if (!Eat('(') || !Expr() || !Eat(')')) return false;
            Emit(OpCode::Log, 0);
            return true;
        }
        const auto q = QuantityNamed(c);
        if (!q) return false;
        ++m_pos;
        Emit(OpCode::Load, +1, 0, *q);
        return true;
    }

    std::string_view m_text;
    std::vector<Op>& m_ops;
    std::size_t m_pos = 0;
    int m_depth = 0;
    std::size_t m_maxDepth = 0;
};

std::optional<Formula> Formula::Parse(std::string_view text)
{
    Formula formula;
    Parser parser(text, formula.m_ops);
    if (!parser.Assignment(formula.m_target)) return std::nullopt;
    return formula;
}

namespace {

using Bounded = Formula::Bounded;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kU = 0x1p-53;       // unit roundoff of double
constexpr double kTiny = 0x1p-1074;  // rounding of a result in the subnormal range
// One unit in the last place is at most 2 * kU relative to the result, hence 32 for 16 units.
constexpr double kLibm = 32 * kU;    // pow and log: within 16 units in the last place
constexpr double kUp = 1 + 0x1p-50;  // covers the rounding of the bound's own arithmetic

double Rounding(double r) { return std::fabs(r) * kU + kTiny; }

bool ExactZero(Bounded a) { return a.value == 0 && a.bound == 0; }

}  // namespace

namespace bounded {

// A sum of doubles that comes out as zero is exactly zero.
static Bounded AddSub(bool add, Bounded a, Bounded b)
{
    const double r = add ? a.value + b.value : a.value - b.value;
    // Operand errors count even when the result is zero: 5 - 5 with bounds of 0.1 each gives 0
    // with a bound of about 0.2.
    return {r, (a.bound + b.bound + (r == 0 ? 0 : Rounding(r))) * kUp};
}

Bounded Mul(Bounded a, Bounded b)
{
    const double r = a.value * b.value;
    // Keeps the product an exact zero; the general path would add kTiny, and later steps would no
    // longer recognise it.
    if (ExactZero(a) || ExactZero(b)) return {r, 0};
    // Worst case of both errors together: 2 within 0.1 times 3 within 0.2 gives 0.4 + 0.3 + 0.02 =
    // 0.72, just what 2.1 * 3.2 = 6.72 shows.
    const double e =
        std::fabs(a.value) * b.bound + std::fabs(b.value) * a.bound + a.bound * b.bound;
    return {r, (e + Rounding(r)) * kUp};
}

Bounded Div(Bounded a, Bounded b)
{
    const double r = a.value / b.value;
    const double mb = std::fabs(b.value);
    // Written as a negation so that a NaN also lands here. Past this line mb - b.bound is
    // positive.
    if (!(b.bound < mb)) return {r, kInf};  // the divisor may be zero
    if (ExactZero(a)) return {r, 0};
    // |a/b - a'/b'| <= (da + |a| db/|b|) / (|b| - db); not with |b|^2 in the
    // divisor, which overflows for a divisor beyond 2^512 and leaves no bound.
    const double e = (a.bound + std::fabs(a.value) * (b.bound / mb)) / (mb - b.bound);
    return {r, (e + Rounding(r)) * kUp};
}

// x^y with x = a.value(1 + d), |d| <= rho, and y within b.bound of b.value:
// |ln(exact / a^b)| <= |b| rho / (1 - rho) + b.bound |ln x|max = t.
Bounded Pow(Bounded a, Bounded b)
{
    const double r = std::pow(a.value, b.value);
    // x^0 and 1^y are exactly 1, so no library error is charged.
    if (b.bound == 0 && (b.value == 0 || (a.bound == 0 && a.value == 1))) return {r, 0};
    if (a.value == 0 || !std::isfinite(r)) return {r, kInf};
    // A negative base has a real power here only for an exponent known to be whole: (-2)^3 passes,
    // (-2)^0.5 does not.
    if (a.value < 0 && (b.bound != 0 || std::nearbyint(b.value) != b.value)) return {r, kInf};
    const double ma = std::fabs(a.value);
    const double rho = a.bound / ma;
    // Keeps the whole interval of the base on one side of zero, so the logarithms below have
    // positive arguments.
    if (!(rho < 0.5)) return {r, kInf};
    double t = std::fabs(b.value) * rho / (1 - rho);
    if (b.bound != 0)
        t += b.bound *
             std::max(std::fabs(std::log(ma - a.bound)), std::fabs(std::log(ma + a.bound)));
    t *= kUp;
    // For t below 1, e^t - 1 is at most t / (1 - t), which the return line uses: t = 0.01 gives
    // 0.0101 against a true 0.01005.
    if (!(t < 0.5)) return {r, kInf};
    const double mr = std::fabs(r);
    return {r, (mr * kLibm + mr * (1 + kLibm) * t / (1 - t) + kTiny) * kUp};
}

Bounded Log(Bounded a)
{
    const double r = std::log(a.value);
    if (!(a.value > 0) || !std::isfinite(r)) return {r, kInf};
    const double rho = a.bound / a.value;
    if (!(rho < 0.5)) return {r, kInf};
    // An error in the argument shifts a logarithm by an absolute amount, so that term is not
    // scaled by r, which may be near zero.
    return {r, (std::fabs(r) * kLibm + rho / (1 - rho) + kTiny) * kUp};
}

Bounded Add(Bounded a, Bounded b) { return AddSub(true, a, b); }
Bounded Sub(Bounded a, Bounded b) { return AddSub(false, a, b); }

}  // namespace bounded

Formula::Bounded Formula::EvaluateBounded(const CalcState& state) const
{
    std::array<Bounded, kMaxStack> stack{};
    std::size_t top = 0;
    for (const Op& op : m_ops) {
        switch (op.code) {
            case OpCode::Const: stack[top++] = {op.value, 0}; break;
            case OpCode::Load: stack[top++] = {state.Value(op.q), 0}; break;
            // Flipping a sign is exact, so the bound stays as it is.
            case OpCode::Neg: stack[top - 1].value = -stack[top - 1].value; break;
            case OpCode::Log: stack[top - 1] = bounded::Log(stack[top - 1]); break;
            case OpCode::Add:
            case OpCode::Sub:
            case OpCode::Mul:
            case OpCode::Div:
            case OpCode::Pow: {
                // After the decrement the right operand is at stack[top] and the left one just
                // below, where the result replaces it.
                --top;
                const Bounded a = stack[top - 1], b = stack[top];
                stack[top - 1] = op.code == OpCode::Add   ? bounded::Add(a, b)
                                 : op.code == OpCode::Sub ? bounded::Sub(a, b)
                                 : op.code == OpCode::Mul ? bounded::Mul(a, b)
                                 : op.code == OpCode::Div ? bounded::Div(a, b)
                                                          : bounded::Pow(a, b);
                break;
            }
        }
    }
    Bounded result = stack[0];
    // Catches overflow and NaN from operations that do not test for them, such as Add and Mul.
    if (!std::isfinite(result.value)) result.bound = kInf;
    return result;
}

// One evaluation loop: the bounded one gives the same double, bit for bit.
double Formula::Evaluate(const CalcState& state) const { return EvaluateBounded(state).value; }

}  // namespace orvanta::core
