#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/CalcState.h"
#include "core/Formula.h"

namespace orvanta::core {

// The mode, as the main window's two mode buttons show it at the call.
enum class Mode { None, ValueConversion, PaybackPeriod };

// The fields that Calculate and CalculateRate write: those of the value
// conversion window, the period field of the payback window and the result
// fields of the rate window.
enum class ResultField { ValueP, ValueM, ValueS, PeriodN, RateP, RateM, RateS, RateI };

inline constexpr std::string_view kNoValueMessage = "計算できません。入力値を確認してください。";
inline constexpr std::string_view kNotUniqueMessage = "利率が一つに定まりません。";
// The second line of kNotUniqueMessage's box where every rate fits.
inline constexpr std::string_view kEveryRateLine = "どの利率でも成り立ちます。";
// A rate written without the case's third value, by that value.
inline constexpr std::string_view kNoPeriodicMessage = "年価は計算できません。";
inline constexpr std::string_view kNoFutureMessage = "終価は計算できません。";
inline constexpr std::string_view kNoPresentMessage = "現価は計算できません。";

// Where Calculate sends its texts; the windows implement it, tests record it.
class CalcTarget {
public:
    virtual ~CalcTarget() = default;
    virtual void SetFieldText(ResultField field, std::string_view text) = 0;
    // The inputs leave the formulas without a single-precision value.
    virtual void ReportNoValue(std::string_view message) = 0;
    // The results are written, but one value of the case has none: a note
    // beside them, not a refusal.
    virtual void ReportNote(std::string_view message) = 0;
};

// RateOnly: the rate is stored and written, the case's third value has none.
enum class CalcOutcome { Nothing, Written, NoValue, NotUnique, RateOnly };

// The formulas that Calculate evaluates for these inputs, in their order: the
// case's closed forms, or the limits of the series where a divisor is exactly
// zero (a zero rate; for 等比, h equal to i). None without a mode.
std::span<const Formula> CaseFormulas(const CalcState& state, Mode mode);

// The field that shows a quantity: M, U and A share the one periodic field.
ResultField FieldOf(Quantity q);

// The quantity that a result field shows: the periodic field that of the kind
// its window's selector names (Cat for the value conversion, RCat for the rate).
Quantity QuantityOf(ResultField field, const CalcState& state);

// One value that a case computes, and the field that shows it.
struct CaseResult {
    Quantity quantity;
    ResultField field;
    bool operator==(const CaseResult&) const = default;
};

// What the current case computes, in the order of its steps: the targets of
// CaseFormulas. Calculate writes exactly these fields, in this order.
std::vector<CaseResult> CaseResults(const CalcState& state, Mode mode);

// Computes the missing values of the current case. Each step's result is the
// exact value of its formula over the stored single-precision values, rounded
// to single precision; step 1 reads what step 0 stored. Either every step has
// a finite single-precision result and all are stored and written, or nothing
// is stored, the fields the case writes are cleared and the target is told.
CalcOutcome Calculate(CalcState& state, Mode mode, CalcTarget& target,
                      std::string_view decimalSeparator = ".");

// One formula's result as Calculate stores it: the exact value over the stored
// inputs rounded to single precision, nothing where there is none.
std::optional<float> FormulaSingle(const Formula& formula, const CalcState& state);

}  // namespace orvanta::core
