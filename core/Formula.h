#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/CalcState.h"

namespace orvanta::core {

// A formula text such as "M = P * i / (1 - (1 + i) ^ -n)", compiled once into a
// postfix program and evaluated in double precision from the stored values.
// Reading rules: ^ binds tighter than * and /, these tighter than + and -;
// equal ranks apply left to right; LOG is the natural logarithm.
class Formula {
public:
    enum class OpCode { Const, Load, Neg, Add, Sub, Mul, Div, Pow, Log };
    struct Op {
        OpCode code;
        double value;  // Const
        Quantity q;    // Load
    };
    static constexpr std::size_t kMaxStack = 32;

    // Returns nothing for a text that is not a formula of that form.
    static std::optional<Formula> Parse(std::string_view text);

    Quantity Target() const { return m_target; }
    std::span<const Op> Ops() const { return m_ops; }

    // The value as double evaluation gives it.
    double Evaluate(const CalcState& state) const;

    // The same value with a bound on its distance from the exact value of the
    // formula over the stored inputs: |value - exact| <= bound. The bound is
    // infinite where double evaluation cannot vouch for its result.
    struct Bounded {
        double value;
        double bound;
    };
    Bounded EvaluateBounded(const CalcState& state) const;

private:
    class Parser;

    Quantity m_target = Quantity::P;
    std::vector<Op> m_ops;
};

// The operations of EvaluateBounded, for code that evaluates expressions of its
// own with the same bound: each result within its bound of the exact operation
// on exact operands within theirs.
namespace bounded {
Formula::Bounded Add(Formula::Bounded a, Formula::Bounded b);
Formula::Bounded Sub(Formula::Bounded a, Formula::Bounded b);
Formula::Bounded Mul(Formula::Bounded a, Formula::Bounded b);
Formula::Bounded Div(Formula::Bounded a, Formula::Bounded b);
Formula::Bounded Pow(Formula::Bounded a, Formula::Bounded b);
Formula::Bounded Log(Formula::Bounded a);
}  // namespace bounded

}  // namespace orvanta::core
