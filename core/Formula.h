#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/CalcState.h"

namespace orvanta::core {

inline float& QuantityRef(CalcState& state, Quantity q) { return state.Ref(q); }
inline float QuantityValue(const CalcState& state, Quantity q) { return state.Value(q); }

// A formula text such as "M = P * i / (1 - (1 + i) ^ -n)", compiled once into a
// postfix program and evaluated in double precision from the stored values.
// Reading rules: ^ binds tighter than * and /, these tighter than + and -;
// equal ranks apply left to right; LOG is the natural logarithm.
class Formula {
public:
    // Returns nothing for a text that is not a formula of that form.
    static std::optional<Formula> Parse(std::string_view text);

    Quantity Target() const { return m_target; }
    double Evaluate(const CalcState& state) const;

private:
    enum class OpCode { Const, Load, Neg, Add, Sub, Mul, Div, Pow, Log };
    struct Op {
        OpCode code;
        double value;  // Const
        Quantity q;    // Load
    };
    class Parser;
    static double Apply(OpCode code, double left, double right);

    Quantity m_target = Quantity::P;
    std::vector<Op> m_ops;
};

}  // namespace orvanta::core
