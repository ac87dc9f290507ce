#pragma once

// What each case computes and which field shows it, in the order of its steps, written out
// as the windows and the document describe the cases: the literal expectation that the
// tests hold the formula table and Calculate to.

#include <ostream>
#include <vector>

#include "core/CalcState.h"
#include "core/Calculate.h"

namespace orvanta::core {

inline void PrintTo(const CaseResult& r, std::ostream* out)
{
    *out << QuantityName(r.quantity) << " in field " << static_cast<int>(r.field);
}

}  // namespace orvanta::core

namespace orvanta::test {

inline core::Quantity PeriodicOf(core::SeriesKind cat)
{
    switch (cat) {
        case core::SeriesKind::Equ: return core::Quantity::M;
        case core::SeriesKind::Def: return core::Quantity::U;
        case core::SeriesKind::Rat: return core::Quantity::A;
    }
    return core::Quantity::M;
}

// From P the periodic value and then S; from the periodic value P and S; from S the periodic
// value and then P.
inline std::vector<core::CaseResult> ExpectedResults(core::SeriesKind cat, core::BaseValue val)
{
    using core::Quantity;
    using core::ResultField;
    const core::CaseResult periodic{PeriodicOf(cat), ResultField::ValueM};
    const core::CaseResult p{Quantity::P, ResultField::ValueP};
    const core::CaseResult s{Quantity::S, ResultField::ValueS};
    switch (val) {
        case core::BaseValue::P: return {periodic, s};
        case core::BaseValue::M: return {p, s};
        case core::BaseValue::S: return {periodic, p};
    }
    return {};
}

inline std::vector<core::CaseResult> ExpectedPaybackResults()
{
    return {{core::Quantity::n, core::ResultField::PeriodN}};
}

}  // namespace orvanta::test
