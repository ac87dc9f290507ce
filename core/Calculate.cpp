#include "core/Calculate.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/Formula.h"
#include "core/FormulaTable.h"
#include "core/NumberText.h"

namespace orvanta::core {
namespace {

Formula Compile(std::string_view text)
{
    auto formula = Formula::Parse(text);
    if (!formula) std::abort();  // the tables are ours; a test parses every entry
    return *std::move(formula);
}

// Every formula of the tables, compiled on first use.
struct Compiled {
    std::array<std::array<Formula, 2>, 18> closed;
    std::array<std::array<Formula, 2>, 18> limit;
    std::array<Formula, 2> payback;
    Formula paybackLimit;
};

const Compiled& Formulas()
{
    static const Compiled compiled = [] {
        Compiled c;
        const auto cases = ValueCases();
        for (std::size_t k = 0; k < cases.size(); ++k) {
            for (std::size_t s = 0; s < 2; ++s) {
                c.closed[k][s] = Compile(cases[k].step[s]);
                c.limit[k][s] = Compile(cases[k].limit[s]);
            }
        }
        c.payback[0] = Compile(PaybackFormula(PayTiming::End));
        c.payback[1] = Compile(PaybackFormula(PayTiming::Beg));
        c.paybackLimit = Compile(PaybackLimitFormula());
        return c;
    }();
    return compiled;
}

// Rounds to single precision; nothing when the result has no finite float.
std::optional<float> ToSingle(double value)
{
    // Magnitudes from FLT_MAX plus half an ulp upwards round to infinity.
    constexpr double kLimit = static_cast<double>(FLT_MAX) + 0x1p103;
    if (!(std::fabs(value) < kLimit)) return std::nullopt;  // also NaN
    return static_cast<float>(value);
}

// The closed forms divide by zero where the growth factors coincide in double.
bool RateVanishes(float i) { return 1.0 + double{i} == 1.0; }

ResultField FieldOf(Quantity q)
{
    switch (q) {
        case Quantity::P: return ResultField::ValueP;
        case Quantity::S: return ResultField::ValueS;
        case Quantity::n: return ResultField::PeriodN;
        default: return ResultField::ValueM;  // M, U or A: the one periodic field
    }
}

struct Step {
    Quantity target;
    float value;
};

CalcOutcome Commit(CalcState& state, std::span<const Step> steps, CalcTarget& target,
                   std::string_view sep)
{
    for (const Step& step : steps) QuantityRef(state, step.target) = step.value;
    for (const Step& step : steps)
        target.SetFieldText(FieldOf(step.target), SingleToText(step.value, sep));
    return CalcOutcome::Written;
}

CalcOutcome NoValue(CalcTarget& target)
{
    target.ReportNoValue(kNoValueMessage);
    return CalcOutcome::NoValue;
}

CalcOutcome ConvertValues(CalcState& state, CalcTarget& target, std::string_view sep)
{
    const auto index = static_cast<std::size_t>(state.Cat) * 6 +
                       static_cast<std::size_t>(state.PayV) * 3 +
                       static_cast<std::size_t>(state.Val);
    if (index >= 18) std::abort();  // selectors only ever hold their codes
    const Compiled& all = Formulas();

    const bool limit = state.Cat == SeriesKind::Rat ? 1.0 + double{state.h} == 1.0 + double{state.i}
                                                    : RateVanishes(state.i);
    const auto& formulas = limit ? all.limit[index] : all.closed[index];

    // 等差 with one period: the divisor for U is zero in exact arithmetic,
    // though double may leave a residue that would give a huge "result".
    if (state.Cat == SeriesKind::Def && state.Val != BaseValue::M && state.n == 1.0f) {
        return NoValue(target);
    }

    // Work on a copy so that nothing is stored unless every step has a value.
    CalcState work = state;
    std::array<Step, 2> steps{};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto value = ToSingle(formulas[s].Evaluate(work));
        if (!value) return NoValue(target);
        steps[s] = {formulas[s].Target(), *value};
        QuantityRef(work, steps[s].target) = *value;
    }
    return Commit(state, steps, target, sep);
}

CalcOutcome PaybackPeriod(CalcState& state, CalcTarget& target, std::string_view sep)
{
    const Compiled& all = Formulas();
    const Formula& formula = RateVanishes(state.i)
                                 ? all.paybackLimit
                                 : all.payback[state.PayP == PayTiming::End ? 0 : 1];
    const auto value = ToSingle(formula.Evaluate(state));
    if (!value) return NoValue(target);
    const std::array<Step, 1> steps{{{Quantity::n, *value}}};
    return Commit(state, steps, target, sep);
}

}  // namespace

CalcOutcome Calculate(CalcState& state, Mode mode, CalcTarget& target,
                      std::string_view decimalSeparator)
{
    switch (mode) {
        case Mode::ValueConversion: return ConvertValues(state, target, decimalSeparator);
        case Mode::PaybackPeriod: return PaybackPeriod(state, target, decimalSeparator);
        case Mode::None: break;
    }
    return CalcOutcome::Nothing;
}

}  // namespace orvanta::core
