#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::core::cashflow {

// The results of 計　算, in the window's tab order.
enum class Result { Npv, Nav, Nfv, Irr, Mirr, Payback, DiscPayback, Pi };
inline constexpr std::size_t kResultCount = 8;

// Whether each row of a table by result sits at the index of the result it names, and the
// table has a row for every result. Tables by result check their rows when compiled.
template <typename Rows>
constexpr bool InResultOrder(const Rows& rows)
{
    std::size_t k = 0;
    for (const auto& row : rows) {
        if (static_cast<std::size_t>(row.result) != k++) return false;
    }
    return k == kResultCount;
}

// Why a result is なし.
enum class NoneReason {
    NoPeriods,           // N = 0
    NoRoot,              // no rate of return on r > -1
    OneSign,             // receipts only, or payments only
    NeverBelowZero,      // the running sum is never negative
    NeverRecovers,       // it turns negative and stays so
    DiscNeverBelowZero,  // the same for the discounted amounts
    DiscNeverRecovers,
    NoPayments,
};

// One row per result, in the order of Result: the window's field and caption, the defining
// formula in the help's notation with a second line where it needs one (the form at i = 0, the
// running sum), its legend, and every case in which the result is なし (none: it always has a
// value). The help renders these rows; the notes of 計　算 name the same cases.
struct Definition {
    Result result;
    std::string_view field;    // "txtNpv"
    std::string_view caption;  // "正味現価"
    std::string_view formula;
    std::string_view where;  // empty when the formula stands alone
    std::string_view legend;
    std::span<const NoneReason> none;
};

std::span<const Definition> Definitions();
const Definition& FindDefinition(Result result);

// The reason as a plain clause, which reads on with "とき" in the help and "ため" in a note:
// "最後の期が 0（N = 0）である".
std::string_view NoneClause(NoneReason reason);

// The note line's sentence for a result that is なし:
// "正味年価は、最後の期が 0（N = 0）であるため、なしです。"
std::string NoneNote(Result result, NoneReason reason);

}  // namespace orvanta::core::cashflow
