#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cashflow/Amount.h"
#include "core/cashflow/Table.h"

namespace orvanta::core::cashflow {

// The window's three rates, exact, each above −1.
struct Rates {
    Decimal rate;      // 利率（i）
    Decimal finance;   // 借入利率
    Decimal reinvest;  // 再投資利率
};

inline constexpr std::string_view kNone = "なし";
inline constexpr std::string_view kEveryRate = "すべての利率";
inline constexpr std::string_view kMultipleRoot = "（重根）";

// One rate of return, for the texts and the picture.
struct RateOfReturn {
    std::string text;  // correctly rounded, "（重根）" after a multiple root
    double value = 0;  // near the root, for drawing only
    bool multiple = false;
};

// Every result of 計　算, as texts in the program's result notation: amounts
// to 10 significant digits, rates, periods and the index to 7, each the
// correctly rounded exact value of its definition (ties to even), or なし.
struct Results {
    std::string npv, nav, nfv;        // 正味現価, 正味年価, 正味終価
    std::vector<RateOfReturn> irr;    // ascending; empty: なし
    bool everyRate = false;           // every amount 0: "すべての利率"
    bool irrUnproven = false;         // not settled within the bounds: no rate shown, a note
    std::string mirr;                 // 修正内部収益率
    std::string payback, discPayback; // 回収期間, 割引回収期間
    std::string pi;                   // 収益性指数
    std::string note;                 // lblNote: why a result is なし, several rates, …
};

// The rows expanded to one amount a period, c_0 … c_N.
std::vector<Decimal> Flows(const std::vector<Row>& rows);

// All results for rows within the limits and rates above −1. Every rate of
// return is proven: each shown rate is the one root between the rounding
// midpoints beside it, and there is none elsewhere on r > −1.
// The lines that 内部収益率 shows: its rates, なし, すべての利率, or none where they could not
// be proven (the note says why).
std::vector<std::string_view> IrrLines(const Results& r);

Results Evaluate(const std::vector<Row>& rows, const Rates& rates,
                 std::string_view decimalSeparator = ".");

// NPV at r in double, for drawing the profile only (never shown as a number).
double NpvForDrawing(const std::vector<Row>& rows, double r);

// The rates over which the profile shows every rate of return and the given
// rate, with a margin; `low` stays above −1.
struct ProfileRange {
    double low = -0.1;
    double high = 0.3;
};
ProfileRange SuggestProfileRange(const Results& results, double givenRate);

}  // namespace orvanta::core::cashflow
