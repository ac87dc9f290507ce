/*
 * Builds the Japanese help texts for converting between present, periodic and final values, and
 * for the payback period, the interest rate and the cash-flow results. The fixed wording stands in
 * constexpr tables; the HelpTables constructor joins it with formulas, captions and messages taken
 * from the core and stores finished strings. The accessors turn the caller's selectors into the
 * same index that was used for filling and return references into those strings, so reading
 * composes nothing. Tables and enumerators are tied together by position, so the order of rows and
 * entries matters as much as their wording.
 */
#include "help/HelpTexts.h"

#include <cstddef>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "core/Calculate.h"
#include "core/FormulaTable.h"
#include "core/cashflow/Definitions.h"

namespace orvanta::help {
namespace {

using core::BaseValue;
using core::PayTiming;
using core::SeriesKind;

constexpr std::string_view kCrLf = "\r\n";

constexpr std::size_t kCats = 3;
// kPays and kSteps bound the filling loops and the Checked tests, while the header sizes the
// matching members with a literal 2. Raising one of them here alone would index past the end of
// those arrays.
constexpr std::size_t kPays = 2;
constexpr std::size_t kSteps = 2;

// N must equal the number of entries written. A larger N still compiles and leaves empty views at
// the end, which JoinLines would turn into line breaks after the last line.
template <std::size_t N>
using Texts = std::array<std::string_view, N>;

// The three selectors are there for the order check at compile time; when the tables are filled, a
// row is found by its position and only its text is read.
struct FuncRow {
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    std::string_view text;
};

// By case, in the core's case order.
constexpr std::array<FuncRow, core::kValueCaseCount> kFunc{{
    {SeriesKind::Equ, PayTiming::End, BaseValue::P,
     "現価(P)から、毎期末払いの等価年価(M)と終価(S)を求める。"},
    {SeriesKind::Equ, PayTiming::End, BaseValue::M,
     "毎期末払いの等価年価(M)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Equ, PayTiming::End, BaseValue::S,
     "終価(S)から、毎期末払いの等価年価(M)と現価(P)を求める。"},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::P,
     "現価(P)から、毎期首払いの等価年価(M)と終価(S)を求める。"},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::M,
     "毎期首払いの等価年価(M)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::S,
     "終価(S)から、毎期首払いの等価年価(M)と現価(P)を求める。"},
    {SeriesKind::Def, PayTiming::End, BaseValue::P,
     "現価(P)から、毎期末払いの等差年価(U)と終価(S)を求める。"},
    {SeriesKind::Def, PayTiming::End, BaseValue::M,
     "毎期末払いの等差年価(U)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Def, PayTiming::End, BaseValue::S,
     "終価(S)から、毎期末払いの等差年価(U)と現価(P)を求める。"},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::P,
     "現価(P)から、毎期首払いの等差年価(U)と終価(S)を求める。"},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::M,
     "毎期首払いの等差年価(U)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::S,
     "終価(S)から、毎期首払いの等差年価(U)と現価(P)を求める。"},
    {SeriesKind::Rat, PayTiming::End, BaseValue::P,
     "現価(P)から、毎期末払いの等比年価(A)と終価(S)を求める。"},
    {SeriesKind::Rat, PayTiming::End, BaseValue::M,
     "毎期末払いの等比年価(A)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Rat, PayTiming::End, BaseValue::S,
     "終価(S)から、毎期末払いの等比年価(A)と現価(P)を求める。"},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::P,
     "現価(P)から、毎期首払いの等比年価(A)と終価(S)を求める。"},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::M,
     "毎期首払いの等比年価(A)から、現価(P)と終価(S)を求める。"},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::S,
     "終価(S)から、毎期首払いの等比年価(A)と現価(P)を求める。"},
}};
// FillValueConversion reads kFunc[k] without comparing the row's selectors, so without this check
// two swapped rows would compile and show the wrong help.
static_assert(core::InCaseOrder(kFunc), "a row of kFunc is out of the case order");

// The two values a formula joins; its legend names the target first.
enum Join : std::size_t { kPeriodicFromP, kSFromPeriodic, kPFromPeriodic, kPeriodicFromS, kJoins };

// The join of a step that computes target: the periodic value comes from the given P or S,
// and P and S come from the periodic value.
Join JoinOf(core::Quantity target, BaseValue given)
{
    // With S given, for example, the step that yields the periodic value gets kPeriodicFromS and
    // the step that yields P gets kPFromPeriodic. The given value matters only for a periodic
    // target.
    switch (target) {
        case core::Quantity::P: return kPFromPeriodic;
        case core::Quantity::S: return kSFromPeriodic;
        default: return given == BaseValue::S ? kPeriodicFromS : kPeriodicFromP;
    }
}

// [Cat][Join]; End and Beg share a legend unless kLegendExceptions says otherwise.
constexpr std::array<Texts<kJoins>, kCats> kLegend{{
    {"＜ M = 年価, P = 現価, i = 利率, n = 期間 ＞", "＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞",
     "＜ P = 現価, M = 年価, i = 利率, n = 期間 ＞",
     "＜ M = 年価, S = 終価, i = 利率, n = 期間 ＞"},
    {"＜ U = 年価, P = 現価, i = 利率, n = 期間 ＞", "＜ S = 終価, U = 年価, i = 利率, n = 期間 ＞",
     "＜ P = 現価, U = 年価, i = 利率, n = 期間 ＞",
     "＜ U = 年価, S = 終価, i = 利率, n = 期間 ＞"},
    {"＜ A = 年価, P = 現価, i = 利率, h = 変動率, n = 期間 ＞",
     "＜ S = 終価, A = 年価, i = 利率, h = 変動率, n = 期間 ＞",
     "＜ P = 現価, A = 年価, i = 利率, h = 変動率, n = 期間 ＞",
     "＜ A = 年価, S = 終価, i = 利率, h = 変動率, n = 期間 ＞"},
}};

// An exception applies only when all three selectors match; Legend looks here before it falls back
// on kLegend.
struct LegendException {
    SeriesKind cat;
    PayTiming pay;
    Join join;
    std::string_view text;
};

// The shown text has a trailing blank here; it is kept so the help reads as it always has.
constexpr LegendException kLegendExceptions[] = {
    {SeriesKind::Equ, PayTiming::Beg, kSFromPeriodic,
     "＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞ "},
};

// [PayP]
constexpr Texts<kPays> kFuncP{
    "初期投資(C)と毎期末払いの等価報収(R)から、回収期間(n)を求める。",
    "初期投資(C)と毎期首払いの等価報収(R)から、回収期間(n)を求める。",
};

// The notes' lines, each stated once; the value conversion and the rate take theirs from here.
constexpr std::string_view kAllNumbers = "入力項目は、すべて数値とする。";
// kPeriodUnit has to follow this line directly wherever the two are listed, since its text begins
// with "also" and refers to the period.
constexpr std::string_view kAnyPeriod = "期間は整数でなくてもＯＫ。";
// Continues the line before, hence its leading ideographic space.
constexpr std::string_view kPeriodUnit =
    "　また、算定対象となる当該期間単位(年／半年／月など)で指定する。";
// For the value conversion, where both rates are typed. RateNotes uses kRateOfChangeInput in its
// place, because there the interest rate is the result.
constexpr std::string_view kRatesTyped = "利率と変動率は、数値を直接入力する。(ex. 3% → 0.03)";
constexpr std::string_view kHiddenExponent =
    "計算結果は、最後(見えない部分)に指数部が付いている可能性あり。";
constexpr std::string_view kRateOfChangeMeaning = "変動率は、等比年価の一定変化率を指す。";

constexpr Texts<6> kComm{
    kAllNumbers, kAnyPeriod, kPeriodUnit, kRatesTyped, kHiddenExponent, kRateOfChangeMeaning,
};

// The rate: [Cat][Pay] the periodic value as the function texts name it.
constexpr std::array<Texts<kPays>, kCats> kPeriodicName{{
    {"毎期末払いの等価年価(M)", "毎期首払いの等価年価(M)"},
    {"毎期末払いの等差年価(U)", "毎期首払いの等差年価(U)"},
    {"毎期末払いの等比年価(A)", "毎期首払いの等比年価(A)"},
}};

// The relation 現価と終価 joins, for every kind.
constexpr std::string_view kCompoundLegend = "＜ S = 終価, P = 現価, i = 利率, n = 期間 ＞";

// Notes of the rate window besides the lines it shares with CommText.
constexpr std::string_view kRateOfChangeInput = "変動率は、数値を直接入力する。(ex. 3% → 0.03)";
// (1 + h)^n has a value below 1 + h = 0 only for a whole n.
constexpr std::string_view kNegativeGrowth =
    "　変動率が -1 より小さい(1 + h が負の)ときは、期間を整数とする。";
// Added by RateNotes for SeriesKind::Def only; it states that the first payment of the series is
// 0, not U.
constexpr std::string_view kGradientSeries =
    "等差年価は、各期の支払いが 0, U, 2U, … と一定額(U)ずつ変わる系列とする。";
// Added for KnownPair::PS only: the relation then joins S and P through i and n alone, so no
// periodic value enters it.
constexpr std::string_view kCompoundOnly =
    "現価と終価からの利率は、年価種別にも支払時期にもよらない。";
// Entries that start with an ideographic space carry on the entry above them, so the four must
// stay together and in this order.
constexpr Texts<4> kCommRate{
    "現価と終価には、負の値を入力できない。",
    "利率は、上の関係式を満たす -1 より大きい値として求め、小数で表示する。(ex. 0.03 = 3%)",
    "　利率は負の値にもなる。(ex. -0.02 = -2%)",
    "　初期値や反復計算の打ち切りによらず、その利率がただ一つであることを確かめて表示する。",
};
// What each refusal means, after the message as its box shows it (of the no-value
// message its first sentence).
constexpr Texts<3> kNotUniqueMeans{
    "は、関係式を満たす利率が二つ以上あるか、",
    "　どの利率でも満たされることを示す。(ex. 期間が 0 で現価と終価が等しいとき)",
    "　当てはまる利率が限られるときは、それらも示す。",
};
// The first entry is the rest of a sentence that RateNotes opens with the quoted message; the
// second is a line of its own.
constexpr Texts<2> kNoValueMeans{
    "は、関係式を満たす利率がないか、",
    "　利率が数値で表せる範囲にないことを示す。",
};
// [RKnown] The value found besides the rate, as the function texts name it.
constexpr Texts<3> kThirdName{"終価", "年価", "現価"};

// An empty entry becomes a blank line, because JoinLines still puts a break on either side of it.
constexpr Texts<9> kHelp1{
    "現在の１万円は１０年後も同じ１万円でしょうか。",
    "低金利で期待薄ですが、預金をすれば何がしかの利息がつきます。",
    "一方、物価も変動しますので、相対的な貨幣価値もまた変化します。",
    "",
    "このソフトは、この様な「現在の価値(現価)」や「将来の価値(終価)」、または、",
    "これらの価値を、「毎年または毎月などの固定周期に対応させた価値(年価)」に",
    "相互変換するものです。",
    "",
    "なお、詳細については、下の「解説ボタン」をクリックしてください。",
};

constexpr Texts<7> kHelp2{
    "年価の種別はその形態により、次の３つに分類されます。",
    "",
    "①等価年価…毎回の価値が同じのもの(ex.月々１万円)",
    "",
    "②等差年価…毎回の価値が一定額変動するもの(ex.月々１千円づつ増加または減少)",
    "",
    "③等比年価…毎回の価値が一定率変動するもの(ex.月々５％づつ増加または減少)",
};

// The cash-flow window: what each result means, by core::cashflow::Result.
struct Meaning {
    // Serves the order check below; FillCashFlow picks a row by the number of the result and reads
    // the text alone.
    core::cashflow::Result result;
    std::string_view text;
};

constexpr std::array<Meaning, core::cashflow::kResultCount> kMeanings{{
    {core::cashflow::Result::Npv,
     "すべての金額を利率 i で期 0 の価値に直した合計。正なら、利率 i で運用するより有利。"},
    {core::cashflow::Result::Nav, "正味現価を、期 1 から N までの毎期末の同じ金額に直した値。"},
    {core::cashflow::Result::Nfv, "正味現価を、最後の期 N の価値に直した値。"},
    {core::cashflow::Result::Irr, "正味現価を 0 にする利率。すべてを小さい順に一行に一つ示す。"},
    {core::cashflow::Result::Mirr,
     "支払いを借入利率で期 0 へ、受取りを再投資利率で期 N へ移し、前者が N 期で後者になる利率。"},
    {core::cashflow::Result::Payback,
     "金額の累計が負から 0 以上に戻るまでの期間。期の中は直線で補う。"},
    {core::cashflow::Result::DiscPayback,
     "利率 i で期 0 へ割り引いた金額の累計が、負から 0 以上に戻るまでの期間。"},
    {core::cashflow::Result::Pi,
     "受取りの現価を支払いの現価で割った値。1 より大きいとき、正味現価は正。"},
}};

// FillCashFlow uses the numeric value of a Result as the index into kMeanings, so a misplaced row
// would attach a meaning to the wrong caption.
static_assert(core::cashflow::InResultOrder(kMeanings),
              "a row of kMeanings is out of the order of Result");

// Two halves of one sentence rather than two lines: FillCashFlow writes the captions of the
// results between them.
constexpr Texts<2> kFuncFlow{
    "期ごとの受取りと支払い（キャッシュフロー）から、",
    "を求める。",
};

// Inputs first, then what several rates of return mean and how the picture decides.
constexpr Texts<15> kCommFlow{
    "金額は、受取りを正、支払いを負として、各期の額を入力する。",
    "　1,234 のような 3 桁ごとのカンマ、¥・￥・円、負を表す △・▲・かっこも使える。",
    "回数は、同じ金額が続く期の数で、1 から 9999 の整数とする。(空欄は 1)",
    "利率は、-1 より大きい値を小数で直接入力する。(ex. 3% → 0.03)",
    "結果は、入力した金額と利率から定義どおりに求め、示す桁に正しく丸めて表示する。",
    "内部収益率は、初期値や反復計算の打ち切りによらず、r > -1 の根をすべて確かめて示す。",
    "　ほかに根がないことも確かめている。重なった根は「（重根）」を付けて一度示す。",
    "金額の符号が二度以上変わると、内部収益率が二つ以上あることがある。",
    "　このとき、どれか一つの利率を「これより低い利率なら有利」の目安にはできない。",
    "　正味現価の図を見て、利率 i での正味現価が 0 の線より上(有利)か下(不利)かで判断する。",
    "　曲線が 0 の線を横切るたびに有利と不利が入れ替わる。重根では接するだけで入れ替わらない。",
    "すべての金額が 0 のときは、どの利率でも正味現価が 0 となり、「すべての利率」と示す。",
    "回収期間は、累計が一度 0 以上に戻った後に再び負になるとき、その旨を注記する。",
    "「なし」は、その結果が存在しないことを示す。理由は注記の行に示す。",
    "キャッシュフロー図では、同じ金額の長い続きを縮めて描く。",
};

// Puts a break before each line but the first, so n lines get n - 1 breaks and no lines give an
// empty text. The result is a copy, so the viewed strings need to live only until the call
// returns.
std::string JoinLines(std::span<const std::string_view> lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) text += kCrLf;
        text += lines[k];
    }
    return text;
}

// A selector only ever holds one of its codes; anything else is a bug in the caller.
template <typename Code>
std::size_t Checked(Code code, std::size_t count)
{
    // A negative code wraps to a huge unsigned number here, so the single comparison below also
    // catches a step of -1.
    const auto index = static_cast<std::size_t>(code);
    if (index >= count) std::abort();
    return index;
}

// Step 0 fills the first kValueCaseCount places and step 1 the next ones. With the 18 cases of
// kFunc, Def, Beg, M is row 10, so its step 1 lies at 1 * 18 + 10 = 28. Filling and reading both
// go through here and so cannot disagree.
std::size_t FormIndex(int step, BaseValue val, PayTiming pay, SeriesKind cat)
{
    return Checked(step, kSteps) * core::kValueCaseCount + core::CaseIndex(cat, pay, val);
}

// The rate's notes: what is typed, what the kind and pair mean, then what the
// rate and the messages tell.
std::string RateNotes(SeriesKind cat, core::KnownPair known)
{
    // The vector holds views, not copies. Each line composed below is therefore a named local that
    // lives until JoinLines has copied it; pushing a temporary string would leave a dangling view.
    std::vector<std::string_view> lines{kAllNumbers, kAnyPeriod, kPeriodUnit};
    if (cat == SeriesKind::Rat) {
        for (const std::string_view line :
             {kRateOfChangeInput, kRateOfChangeMeaning, kNegativeGrowth})
            lines.push_back(line);
    }
    if (cat == SeriesKind::Def) lines.push_back(kGradientSeries);
    if (known == core::KnownPair::PS) lines.push_back(kCompoundOnly);
    lines.insert(lines.end(), kCommRate.begin(), kCommRate.end());
    // The refusals in the words their message boxes use.
    const std::string notUnique =
        "「" + std::string(core::kNotUniqueMessage) + "」" + std::string(kNotUniqueMeans[0]);
    lines.push_back(notUnique);
    lines.insert(lines.end(), kNotUniqueMeans.begin() + 1, kNotUniqueMeans.end());
    constexpr std::string_view kFullStop = "。";
    const std::string_view noValue = core::kNoValueMessage;
    // Keeps the message up to and including its first full stop. The stop takes several bytes in
    // UTF-8, so its own size is added and not 1. The message must contain one: otherwise find
    // gives npos, the sum wraps to a small count and the text is cut short.
    const std::string noValueLine =
        "「" + std::string(noValue.substr(0, noValue.find(kFullStop) + kFullStop.size())) + "」" +
        std::string(kNoValueMeans[0]);
    lines.push_back(noValueLine);
    lines.insert(lines.end(), kNoValueMeans.begin() + 1, kNoValueMeans.end());
    // Relies on KnownPair being numbered PM, PS, MS, so that PM gives 終価, PS 年価 and MS 現価, the
    // same third values that FillRate names.
    const std::string third(kThirdName[Checked(known, kThirdName.size())]);
    const std::string alone = "利率だけが求まり" + third + "が数値で表せないときは、" + third +
                              "の欄を空にして知らせる。";
    lines.push_back(alone);
    lines.push_back(kHiddenExponent);
    return JoinLines(lines);
}

// Neither index is checked, so cat must be a real kind and join must be below kJoins. Equ, Beg,
// kSFromPeriodic returns the exception's text, while the same join with End comes from kLegend.
// The view refers to a literal and stays valid.
std::string_view Legend(SeriesKind cat, PayTiming pay, Join join)
{
    for (const auto& e : kLegendExceptions) {
        if (e.cat == cat && e.pay == pay && e.join == join) return e.text;
    }
    return kLegend[static_cast<std::size_t>(cat)][join];
}

}  // namespace

HelpTables::HelpTables()
{
    // The four steps write separate members and do not read each other's results, so their order
    // is free. Each must run only once, as FillCashFlow appends to m_formF and expects it to start
    // empty.
    FillValueConversion();
    FillPayback();
    FillRate();
    FillCashFlow();
}

void HelpTables::FillValueConversion()
{
    for (const core::ValueCase& c : core::ValueCases()) {
        const std::size_t k = core::CaseIndex(c.cat, c.pay, c.val);
        m_func[k] = kFunc[k].text;
        // Only the selectors are set and the amounts keep their defaults, because of the results
        // below only the quantity is used, to learn what each step computes.
        core::CalcState selectors;
        selectors.Cat = c.cat;
        selectors.PayV = c.pay;
        selectors.Val = c.val;
        const std::vector<core::CaseResult> results =
            core::CaseResults(selectors, core::Mode::ValueConversion);
        // The formula lines are the ones Calculate evaluates, so the help cannot drift.
        for (int s = 0; s < static_cast<int>(kSteps); ++s) {
            // Each text is the formula, a line break and the legend. Result s must belong to
            // formula step s; should the core give fewer results than steps, at() throws instead
            // of reading past the end.
            std::string& text = m_form[FormIndex(s, c.val, c.pay, c.cat)];
            text = c.step[s];
            text += kCrLf;
            text += Legend(c.cat, c.pay,
                           JoinOf(results.at(static_cast<std::size_t>(s)).quantity, c.val));
        }
    }
    m_comm = JoinLines(kComm);
}

void HelpTables::FillPayback()
{
    for (std::size_t p = 0; p < kPays; ++p) {
        // Relies on PayTiming numbering End as 0 and Beg as 1, the order in which kFuncP lists its
        // texts.
        const auto pay = static_cast<PayTiming>(p);
        m_funcP[p] = kFuncP[p];
        m_formP[p] = core::PaybackFormula(pay);
    }
}

void HelpTables::FillRate()
{
    for (const core::RateCase& rc : core::RateCases()) {
        // One index serves m_funcR, m_commR and both halves of m_formR, and the accessors compute
        // it in the same way.
        const std::size_t index = core::RateCaseIndex(rc.cat, rc.pay, rc.known);
        const auto c = static_cast<std::size_t>(rc.cat);
        const auto p = static_cast<std::size_t>(rc.pay);
        const std::string periodic(kPeriodicName[c][p]);
        std::string& func = m_funcR[index];
        switch (rc.known) {
            case core::KnownPair::PM:
                func = "現価(P)と" + periodic + "から、利率(i)と終価(S)を求める。";
                break;
            case core::KnownPair::PS:
                func = "現価(P)と終価(S)から、利率(i)と" + periodic + "を求める。";
                break;
            case core::KnownPair::MS:
                func = periodic + "と終価(S)から、利率(i)と現価(P)を求める。";
                break;
        }
        // The relation and the third value's formula as the core evaluates them.
        const Join relation = rc.known == core::KnownPair::PM ? kPFromPeriodic : kSFromPeriodic;
        // From P and M, the rate solves the relation for P and the third value is S; from M and S,
        // it solves the one for S and the third is P. From P and S, the third is the periodic
        // value derived from P, and relation goes unused because kCompoundLegend takes its place.
        const Join third = rc.known == core::KnownPair::PM   ? kSFromPeriodic
                           : rc.known == core::KnownPair::MS ? kPFromPeriodic
                                                             : kPeriodicFromP;
        std::string& form0 = m_formR[index];
        form0 = rc.relation;
        form0 += kCrLf;
        form0 += rc.known == core::KnownPair::PS ? kCompoundLegend : Legend(rc.cat, rc.pay, relation);
        // The second half holds step 1, matching the step * kRateCaseCount + index that FormTextR
        // computes.
        std::string& form1 = m_formR[core::kRateCaseCount + index];
        form1 = rc.third;
        form1 += kCrLf;
        form1 += Legend(rc.cat, rc.pay, third);
        // The notes do not depend on the pay timing, so End and Beg get equal texts; both are
        // stored so that CommTextR can use the common index.
        m_commR[index] = RateNotes(rc.cat, rc.known);
    }
}

void HelpTables::FillCashFlow()
{
    // The cash-flow window: the results named and defined by the core's one table.
    m_funcF = kFuncFlow[0];
    for (const core::cashflow::Definition& d : core::cashflow::Definitions()) {
        // The separator goes before each caption except that of Npv, so the list reads correctly
        // only while Npv is the first definition.
        if (d.result != core::cashflow::Result::Npv) m_funcF += "、";
        m_funcF += d.caption;
    }
    m_funcF += kFuncFlow[1];
    for (const core::cashflow::Definition& d : core::cashflow::Definitions()) {
        // Two breaks leave a blank line between results; the empty text marks the first one, which
        // needs none.
        if (!m_formF.empty()) {
            m_formF += kCrLf;
            m_formF += kCrLf;
        }
        m_formF += "【";
        m_formF += d.caption;
        m_formF += "】";
        m_formF += kMeanings[static_cast<std::size_t>(d.result)].text;
        m_formF += kCrLf;
        m_formF += d.formula;
        // An empty where is skipped together with its break, which would otherwise show as a blank
        // line.
        if (!d.where.empty()) {
            m_formF += kCrLf;
            m_formF += d.where;
        }
        m_formF += kCrLf;
        m_formF += d.legend;
        // Two clauses a and b give a new line "なし: aとき、またはbとき。". A result with no such clause gets
        // neither the line nor the closing full stop.
        for (std::size_t k = 0; k < d.none.size(); ++k) {
            m_formF += k == 0 ? std::string(kCrLf) + "なし: " : std::string("、または");
            m_formF += core::cashflow::NoneClause(d.none[k]);
            m_formF += "とき";
        }
        if (!d.none.empty()) m_formF += "。";
    }
    m_commF = JoinLines(kCommFlow);
}

// The reference points into this object, so it is valid for as long as the HelpTables lives. The
// same holds for the other accessors.
const std::string& HelpTables::FuncText(BaseValue val, PayTiming pay, SeriesKind cat) const
{
    return m_func[core::CaseIndex(cat, pay, val)];
}

// step must be 0 or 1, the first or second formula of the case; any other value ends the program
// in Checked.
const std::string& HelpTables::FormText(int step, BaseValue val, PayTiming pay,
                                        SeriesKind cat) const
{
    return m_form[FormIndex(step, val, pay, cat)];
}

const std::string& HelpTables::FuncTextP(PayTiming pay) const
{
    return m_funcP[Checked(pay, kPays)];
}

const std::string& HelpTables::FormTextP(PayTiming pay) const
{
    return m_formP[Checked(pay, kPays)];
}

const std::string& HelpTables::CommText() const { return m_comm; }

const std::string& HelpTables::FuncTextR(core::KnownPair known, PayTiming pay,
                                         SeriesKind cat) const
{
    return m_funcR[core::RateCaseIndex(cat, pay, known)];
}

// Step 0 gives the relation solved for the rate and step 1 the formula of the third value; the
// index must keep matching the two halves written by FillRate.
const std::string& HelpTables::FormTextR(int step, core::KnownPair known, PayTiming pay,
                                         SeriesKind cat) const
{
    return m_formR[Checked(step, kSteps) * core::kRateCaseCount +
                   core::RateCaseIndex(cat, pay, known)];
}

const std::string& HelpTables::CommTextR(core::KnownPair known, PayTiming pay, SeriesKind cat) const
{
    return m_commR[core::RateCaseIndex(cat, pay, known)];
}

const std::string& HelpTables::FuncTextF() const { return m_funcF; }

const std::string& HelpTables::FormTextF() const { return m_formF; }

const std::string& HelpTables::CommTextF() const { return m_commF; }

// Needs no HelpTables and returns a string that the caller owns.
std::string Help1Text() { return JoinLines(kHelp1); }

std::string Help2Text() { return JoinLines(kHelp2); }

}  // namespace orvanta::help
