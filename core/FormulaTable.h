#pragma once

#include <cstddef>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/CalcState.h"
#include "core/Formula.h"

namespace orvanta::core {

// One row per case of a value conversion: the two steps as formula texts, in
// the order Calculate applies them. The same texts are the formula lines of the
// help. The limit forms hold where the closed forms divide by zero (a rate of
// zero; 等比 with h equal to i) and are not shown in the help.
struct ValueCase {
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    std::string_view step[2];
    std::string_view limit[2];
};

inline constexpr std::size_t kValueCaseCount = 18;

// The one index of the value conversion cases: Cat outermost, then PayV, then
// Val. Aborts on a selector that holds no code of its type. Tables by case
// check their rows against it when they are compiled.
constexpr std::size_t CaseIndex(SeriesKind cat, PayTiming pay, BaseValue val)
{
    const auto c = static_cast<std::size_t>(cat);
    const auto p = static_cast<std::size_t>(pay);
    const auto v = static_cast<std::size_t>(val);
    if (c > 2 || p > 1 || v > 2) std::abort();  // selectors only ever hold their codes
    return (c * 2 + p) * 3 + v;
}

// Whether each row of a table by case sits at the index of the case it names.
template <typename Rows>
constexpr bool InCaseOrder(const Rows& rows)
{
    std::size_t k = 0;
    for (const auto& row : rows) {
        if (CaseIndex(row.cat, row.pay, row.val) != k++) return false;
    }
    return k == kValueCaseCount;
}

std::span<const ValueCase> ValueCases();
const ValueCase& FindValueCase(SeriesKind cat, PayTiming pay, BaseValue val);

// One row per case of a rate: the relation that the rate must satisfy on the
// stored values, and the formula of the third value from the rate found. For
// 現価と年価 and 年価と終価 the relation is the value conversion formula of P or
// S from the periodic value; for 現価と終価 it is S = P * (1 + i) ^ n, the same
// for every kind. The limit forms are those of the value conversion rows.
struct RateCase {
    SeriesKind cat;
    PayTiming pay;
    KnownPair known;
    std::string_view relation;
    std::string_view third;
    std::string_view relationLimit;
    std::string_view thirdLimit;
};

inline constexpr std::size_t kRateCaseCount = 18;

// Cat outermost, then the timing, then the known pair. Aborts on a selector
// that holds no code of its type.
std::size_t RateCaseIndex(SeriesKind cat, PayTiming pay, KnownPair known);
std::span<const RateCase> RateCases();
const RateCase& FindRateCase(SeriesKind cat, PayTiming pay, KnownPair known);

// The payback period, per payment timing, and its zero-rate limit.
std::string_view PaybackFormula(PayTiming pay);
std::string_view PaybackLimitFormula();

// The formulas of the table, compiled once beside their rows.
struct CompiledCase {
    Formula step[2];
    Formula limit[2];
};
const CompiledCase& CompiledValueCase(SeriesKind cat, PayTiming pay, BaseValue val);
const Formula& CompiledPayback(PayTiming pay);
const Formula& CompiledPaybackLimit();

}  // namespace orvanta::core
