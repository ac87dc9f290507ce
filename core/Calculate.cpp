#include "core/Calculate.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>

#include "core/ExactSingle.h"
#include "core/Formula.h"
#include "core/FormulaTable.h"
#include "core/NumberText.h"

namespace orvanta::core {
namespace {

// Magnitudes from FLT_MAX plus half an ulp upwards round to infinity.
constexpr double kSingleLimit = static_cast<double>(FLT_MAX) + 0x1p103;

// Whether the double result rounds to within one single-precision unit of the
// exact value's rounding, going by its error bound.
bool DoubleHolds(Formula::Bounded r)
{
    if (!(r.bound < HUGE_VAL) || !std::isfinite(r.value)) return false;
    const double m = std::fabs(r.value);
    if (m - r.bound >= kSingleLimit) return true;  // certainly beyond the range
    if (m + r.bound >= kSingleLimit) return false;
    // A quarter of the smallest relative unit of single precision, or of its
    // subnormal spacing.
    return r.bound <= std::max(m * 0x1p-26, 0x1p-152);
}

// The step's result in single precision, or nothing when it has none. The
// double evaluation stands wherever its bound vouches for it; elsewhere (near
// the points where a divisor vanishes) the exact value decides.
std::optional<float> SingleResult(const Formula& formula, const CalcState& state)
{
    const Formula::Bounded r = formula.EvaluateBounded(state);
    if (DoubleHolds(r)) {
        if (std::fabs(r.value) >= kSingleLimit) return std::nullopt;
        return static_cast<float>(r.value);
    }
    return ExactSingle(formula, state);
}

struct Step {
    Quantity target;
    float value;
};

CalcOutcome Commit(CalcState& state, std::span<const Step> steps, CalcTarget& target,
                   std::string_view sep)
{
    for (const Step& step : steps) state.Ref(step.target) = step.value;
    for (const Step& step : steps)
        target.SetFieldText(FieldOf(step.target), SingleToText(step.value, sep));
    return CalcOutcome::Written;
}

// The fields the case would have written are cleared, so that no earlier result
// stands beside the new inputs; the state keeps its values.
CalcOutcome NoValue(std::span<const Formula> formulas, CalcTarget& target)
{
    for (const Formula& f : formulas) target.SetFieldText(FieldOf(f.Target()), {});
    target.ReportNoValue(kNoValueMessage);
    return CalcOutcome::NoValue;
}

CalcOutcome ConvertValues(CalcState& state, CalcTarget& target, std::string_view sep)
{
    const std::span<const Formula> formulas = CaseFormulas(state, Mode::ValueConversion);

    // 等差 with one period: the divisor for U is zero in exact arithmetic.
    if (state.Cat == SeriesKind::Def && state.Val != BaseValue::M && state.n == 1.0f)
        return NoValue(formulas, target);

    // Work on a copy so that nothing is stored unless every step has a value.
    CalcState work = state;
    std::array<Step, 2> steps{};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto value = SingleResult(formulas[s], work);
        if (!value) return NoValue(formulas, target);
        steps[s] = {formulas[s].Target(), *value};
        work.Ref(steps[s].target) = *value;
    }
    return Commit(state, steps, target, sep);
}

CalcOutcome PaybackPeriod(CalcState& state, CalcTarget& target, std::string_view sep)
{
    const Formula& formula = CaseFormulas(state, Mode::PaybackPeriod).front();
    const auto value = SingleResult(formula, state);
    if (!value) return NoValue({&formula, 1}, target);
    const std::array<Step, 1> steps{{{Quantity::n, *value}}};
    return Commit(state, steps, target, sep);
}

}  // namespace

ResultField FieldOf(Quantity q)
{
    switch (q) {
        case Quantity::P: return ResultField::ValueP;
        case Quantity::S: return ResultField::ValueS;
        case Quantity::n: return ResultField::PeriodN;
        default: return ResultField::ValueM;  // M, U or A: the one periodic field
    }
}

std::vector<CaseResult> CaseResults(const CalcState& state, Mode mode)
{
    std::vector<CaseResult> results;
    for (const Formula& f : CaseFormulas(state, mode)) {
        results.push_back({f.Target(), FieldOf(f.Target())});
    }
    return results;
}

std::span<const Formula> CaseFormulas(const CalcState& state, Mode mode)
{
    switch (mode) {
        case Mode::ValueConversion: {
            const CompiledCase& c = CompiledValueCase(state.Cat, state.PayV, state.Val);
            // The closed forms divide by zero exactly at a zero rate, and for
            // 等比 where h equals i; there the limits of the series hold.
            const bool limit = state.Cat == SeriesKind::Rat ? state.h == state.i : state.i == 0;
            return limit ? c.limit : c.step;
        }
        case Mode::PaybackPeriod:
            return {state.i == 0 ? &CompiledPaybackLimit() : &CompiledPayback(state.PayP), 1};
        case Mode::None: break;
    }
    return {};
}

std::optional<float> FormulaSingle(const Formula& formula, const CalcState& state)
{
    return SingleResult(formula, state);
}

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
