/*
 * Holds the wording of the results in one constant table: caption, formula, legend and the cases
 * without a value. FindDefinition turns a Result straight into a row index, so the table must keep
 * the order of the enum. NoneNote joins a row's caption and NoneClause's text into the sentence
 * that Evaluate appends to its notes.
 */
#include "core/cashflow/Definitions.h"

#include <array>
#include <cstdlib>

namespace orvanta::core::cashflow {

namespace {

using enum NoneReason;

constexpr NoneReason kNavNone[] = {NoPeriods};
// Amounts that are all 0 and a search that ends unproven are not listed: Evaluate words those two
// itself.
constexpr NoneReason kIrrNone[] = {NoRoot};
// At N = 0 there is a single amount, so both cases hold; Evaluate then reports NoPeriods.
constexpr NoneReason kMirrNone[] = {OneSign, NoPeriods};
// Amounts 100, 50 never sum below 0; −100, 60 stop at −40 and never recover.
constexpr NoneReason kPaybackNone[] = {NeverBelowZero, NeverRecovers};
constexpr NoneReason kDiscPaybackNone[] = {DiscNeverBelowZero, DiscNeverRecovers};
constexpr NoneReason kPiNone[] = {NoPayments};

constexpr std::array<Definition, kResultCount> kDefinitions{{
    {Result::Npv,
     "txtNpv",
     "正味現価",
     "NPV = Σ c(k) * (1 + i) ^ -k  (k = 0, 1, …, N)",
     "",
     "＜ NPV = 正味現価, c(k) = 期 k の金額, i = 利率, N = 最後の期 ＞",
     {}},
    {Result::Nav, "txtNav", "正味年価", "NAV = NPV * i * (1 + i) ^ N / ((1 + i) ^ N - 1)",
     "i = 0 のとき NAV = NPV / N", "＜ NAV = 正味年価, NPV = 正味現価, i = 利率, N = 最後の期 ＞",
     kNavNone},
    {Result::Nfv,
     "txtNfv",
     "正味終価",
     "NFV = NPV * (1 + i) ^ N",
     "",
     "＜ NFV = 正味終価, NPV = 正味現価, i = 利率, N = 最後の期 ＞",
     {}},
    {Result::Irr, "txtIrr", "内部収益率", "Σ c(k) * (1 + r) ^ -k = 0  (k = 0, 1, …, N;  r > -1)",
     "", "＜ r = 内部収益率, c(k) = 期 k の金額, N = 最後の期 ＞", kIrrNone},
    {Result::Mirr, "txtMirr", "修正内部収益率",
     "MIRR = (Σ[c(k) > 0] c(k) * (1 + r) ^ (N - k) / (-Σ[c(k) < 0] c(k) * (1 + f) ^ -k)) ^ (1 / N) "
     "- 1",
     "",
     "＜ MIRR = 修正内部収益率, f = 借入利率, r = 再投資利率, c(k) = 期 k の金額, N = 最後の期 ＞",
     kMirrNone},
    {Result::Payback, "txtPayback", "回収期間", "PB = k - 1 + (-C(k - 1)) / c(k)",
     "C(k) = c(0) + c(1) + … + c(k),  k は C(k - 1) < 0 ≤ C(k) となる最初の期 (k ≥ 1)",
     "＜ PB = 回収期間, c(k) = 期 k の金額, C(k) = 期 k までの累計 ＞", kPaybackNone},
    {Result::DiscPayback, "txtDiscPayback", "割引回収期間",
     "DPB = k - 1 + (-D(k - 1)) / (c(k) * (1 + i) ^ -k)",
     "D(k) = Σ c(j) * (1 + i) ^ -j  (j = 0, 1, …, k),  k は D(k - 1) < 0 ≤ D(k) となる最初の期 (k "
     "≥ 1)",
     "＜ DPB = 割引回収期間, c(k) = 期 k の金額, D(k) = 期 k までの割り引いた累計, i = 利率 ＞",
     kDiscPaybackNone},
    {Result::Pi, "txtPi", "収益性指数",
     "PI = Σ[c(k) > 0] c(k) * (1 + i) ^ -k / (-Σ[c(k) < 0] c(k) * (1 + i) ^ -k)", "",
     "＜ PI = 収益性指数, c(k) = 期 k の金額, i = 利率 ＞", kPiNone},
}};

// A forgotten row fails too: the array is filled up with a zeroed row, whose result reads as Npv.
static_assert(InResultOrder(kDefinitions), "a row of kDefinitions is out of the order of Result");

}  // namespace

std::span<const Definition> Definitions() { return kDefinitions; }

const Definition& FindDefinition(Result result)
{
    const auto index = static_cast<std::size_t>(result);
    // The cast makes a negative code a huge index, so one test covers both ends.
    if (index >= kDefinitions.size()) std::abort();  // a Result only ever holds its codes
    return kDefinitions[index];
}

std::string_view NoneClause(NoneReason reason)
{
    switch (reason) {
        case NoPeriods: return "最後の期が 0（N = 0）である";
        case NoRoot: return "正味現価が 0 になる利率が r > -1 にない";
        case OneSign: return "受取り（正の金額）と支払い（負の金額）の一方しかない";
        case NeverBelowZero: return "累計が負になることがない";
        case NeverRecovers: return "負になった累計が 0 以上に戻らない";
        case DiscNeverBelowZero: return "割り引いた累計が負になることがない";
        case DiscNeverRecovers: return "負になった割り引いた累計が 0 以上に戻らない";
        case NoPayments: return "支払い（負の金額）がない";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    std::abort();
}

// The reason is not checked against the row's none list; the caller must pass one that fits the
// result.
std::string NoneNote(Result result, NoneReason reason)
{
    std::string note(FindDefinition(result).caption);
    note += "は、";
    note += NoneClause(reason);
    // The closing 。 lets notes be appended one after another without a separator.
    note += "ため、なしです。";
    return note;
}

}  // namespace orvanta::core::cashflow
