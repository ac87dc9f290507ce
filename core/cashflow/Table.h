#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cashflow/Amount.h"

namespace orvanta::core::cashflow {

// One row of the table: `count` consecutive periods with the same amount.
struct Row {
    Decimal amount;
    int count = 1;
    friend bool operator==(const Row&, const Row&) = default;
};

inline constexpr int kMaxRows = 1000;
inline constexpr int kMaxPeriods = 10000;  // periods 0 … N, N ≤ 9999
inline constexpr int kMaxCount = 9999;

// The periods a row covers, as the table's 期 column shows them: "0", "1–10".
std::string PeriodsText(int first, int count);

// The messages, one text each: the cell's own ("金額が数値ではありません。",
// "回数は 1 から 9999 までの整数です。") and the limits'.
extern const std::string_view kAmountNotNumber;
extern const std::string_view kAmountTooManyDigits;  // "金額は有効数字 15 桁までです。"
extern const std::string_view kCountNotWhole;
extern const std::string_view kTooManyColumns;  // a line of a file or block, beyond 2
extern const std::string_view kTooManyRows;
extern const std::string_view kTooManyPeriods;
// The rates' fields, each named by its caption: a text that is no number, a number of more
// significant digits than are kept, and a number at or below −1.
extern const std::string_view kRateNotNumber;         // "利率が数値ではありません。"
extern const std::string_view kRateTooManyDigits;  // "利率は有効数字 15 桁までです。"
extern const std::string_view kRateNotAboveMinusOne;  // "利率は -1 より大きい値です。"
extern const std::string_view kFinanceNotNumber;
extern const std::string_view kFinanceTooManyDigits;
extern const std::string_view kFinanceNotAboveMinusOne;
extern const std::string_view kReinvestNotNumber;
extern const std::string_view kReinvestTooManyDigits;
extern const std::string_view kReinvestNotAboveMinusOne;

// The cell's message for an amount that ReadAmountWithFault refused.
std::string_view AmountMessage(NumberFault fault);

// A refusal of a whole text (a file, a pasted block): its line, counted
// from 1 as an editor shows it, and the cell's message; Text() is
// "7 行目: 金額が数値ではありません。". Line 0: the message alone (a limit).
// The bad cell's place among the rows read: `row` counts the rows before its line, from 0
// (headers and empty lines are no rows), and `column` is 0 for the amount, 1 for the count and
// 2 for a cell beyond them.
struct TableError {
    int line = 0;
    std::string_view message;
    int row = 0;
    int column = 0;
    std::string Text() const;
};

// A CSV or tab-separated text (UTF-8, a BOM allowed): one column of amounts,
// or amount and count; a first line that is not numbers is a header and is
// skipped; quoted fields as spreadsheets write them; CR LF, LF or CR line
// ends; empty lines skipped. Tab-separated when a tab stands outside quotes, as a block
// copied from a spreadsheet is; comma-separated otherwise. Either all its rows, or the first
// bad line (the limits as soon as they are passed).
std::variant<std::vector<Row>, TableError> ReadTable(std::string_view utf8Text,
                                                    std::string_view decimalSeparator = ".");

// The saved file's text: a UTF-8 BOM, the header 金額,回数, then amount,count
// for each row, CR LF after every line.
std::string WriteTable(const std::vector<Row>& rows);

// The periods in all, Σ count; and whether the rows are within the limits
// (TableError with line 0 when not).
long TotalPeriods(const std::vector<Row>& rows);
std::optional<TableError> CheckLimits(const std::vector<Row>& rows);

}  // namespace orvanta::core::cashflow
