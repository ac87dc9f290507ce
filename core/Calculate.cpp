#include "core/Calculate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <optional>
#include <span>

#include "core/ExactSingle.h"
#include "core/Formula.h"
#include "core/FormulaTable.h"
#include "core/NumberText.h"

namespace orvanta::core {
namespace {

// The float that every point within the bound of the double result rounds to,
// if there is one: then it is the exact value's rounding too. Each end is
// moved out by one double step for the rounding of value +- bound itself.
// The next double outwards (towards -inf or +inf); infinities stay.
double StepOut(double x, bool up)
{
    if (!std::isfinite(x)) return x;
    if (x == 0) return up ? 0x1p-1074 : -0x1p-1074;
    const auto u = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>((x > 0) == up ? u + 1 : u - 1);
}

std::optional<float> DoubleDecides(Formula::Bounded r)
{
    if (!(r.bound < HUGE_VAL) || !std::isfinite(r.value)) return std::nullopt;
    const float lo = static_cast<float>(StepOut(r.value - r.bound, false));
    const float hi = static_cast<float>(StepOut(r.value + r.bound, true));
    if (lo != hi) return std::nullopt;
    if (lo != 0) return lo;
    // A zero takes the exact value's sign: the double's where the bound shows
    // it (or the result is exact), else the exact path's.
    if (r.bound != 0 && r.value - r.bound <= 0 && r.value + r.bound >= 0) return std::nullopt;
    return std::copysign(0.0f, static_cast<float>(r.value));
}

// The step's result in single precision, or nothing when it has none (an
// infinity from the double result: beyond the range for certain). The double
// evaluation stands wherever its bound settles the rounding; elsewhere (near
// the points where a divisor vanishes, or at a near-tie) the exact value
// decides.
std::optional<float> SingleResult(const Formula& formula, const CalcState& state)
{
    if (const auto value = DoubleDecides(formula.EvaluateBounded(state))) {
        if (std::isinf(*value)) return std::nullopt;
        return *value;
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

    // 等差 with one period: the divisor for U is zero in exact arithmetic, and
    // from a given U both values are exactly zero (the one payment is 0).
    if (state.Cat == SeriesKind::Def && state.n == 1.0f && state.i != -1) {
        if (state.Val != BaseValue::M) return NoValue(formulas, target);
        const float zero = std::copysign(0.0f, state.U);
        const std::array<Step, 2> zeros{{{formulas[0].Target(), zero}, {formulas[1].Target(), zero}}};
        return Commit(state, zeros, target, sep);
    }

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
    // 期首 without an investment: LOG(1 / (1 + i)) / LOG(1 + i) + 1 is exactly 0.
    if (state.PayP == PayTiming::Beg && state.C == 0 && state.R != 0 && state.i > -1 &&
        state.i != 0) {
        const std::array<Step, 1> zero{{{Quantity::n, 0.0f}}};
        return Commit(state, zero, target, sep);
    }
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

Quantity QuantityOf(ResultField field, const CalcState& state)
{
    switch (field) {
        case ResultField::ValueP:
        case ResultField::RateP: return Quantity::P;
        case ResultField::ValueS:
        case ResultField::RateS: return Quantity::S;
        case ResultField::PeriodN: return Quantity::n;
        case ResultField::RateI: return Quantity::i;
        case ResultField::ValueM: return PeriodicQuantity(state.Cat);
        case ResultField::RateM: return PeriodicQuantity(state.RCat);
    }
    std::abort();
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
