#pragma once

#include <array>
#include <string>

#include "core/CalcState.h"
#include "core/FormulaTable.h"

namespace orvanta::help {

// The help text tables, filled once by the constructor (at start-up, before the
// main window exists) and read-only afterwards. Lines are separated by CR LF;
// no text ends in a line break.
class HelpTables {
public:
    HelpTables();

    const std::string& FuncText(core::BaseValue val, core::PayTiming pay,
                                core::SeriesKind cat) const;
    const std::string& FormText(int step, core::BaseValue val, core::PayTiming pay,
                                core::SeriesKind cat) const;
    const std::string& FuncTextP(core::PayTiming pay) const;
    const std::string& FormTextP(core::PayTiming pay) const;
    const std::string& CommText() const;

    // The rate window's help: what is computed, the relation solved for i
    // (step 0) and the third value's formula (step 1), and the notes of the case.
    const std::string& FuncTextR(core::KnownPair known, core::PayTiming pay,
                                 core::SeriesKind cat) const;
    const std::string& FormTextR(int step, core::KnownPair known, core::PayTiming pay,
                                 core::SeriesKind cat) const;
    const std::string& CommTextR(core::KnownPair known, core::PayTiming pay,
                                 core::SeriesKind cat) const;

    // The cash-flow window's help: what it computes, each result with its meaning, formula
    // and the cases in which it is なし, and the notes on the inputs and on several rates of
    // return.
    const std::string& FuncTextF() const;
    const std::string& FormTextF() const;
    const std::string& CommTextF() const;

private:
    // The constructor's steps, a window's texts each.
    void FillValueConversion();
    void FillPayback();
    void FillRate();
    void FillCashFlow();

    std::array<std::string, core::kValueCaseCount> m_func;  // by the core's case index
    std::array<std::string, 2 * core::kValueCaseCount> m_form;  // [step][case index]
    std::array<std::string, 2> m_funcP;
    std::array<std::string, 2> m_formP;
    std::string m_comm;
    std::array<std::string, core::kRateCaseCount> m_funcR;      // by the core's rate case index
    std::array<std::string, 2 * core::kRateCaseCount> m_formR;  // [step][rate case index]
    std::array<std::string, core::kRateCaseCount> m_commR;      // by the core's rate case index
    std::string m_funcF;
    std::string m_formF;
    std::string m_commF;
};

// The general help, composed at each call.
std::string Help1Text();
std::string Help2Text();

}  // namespace orvanta::help
