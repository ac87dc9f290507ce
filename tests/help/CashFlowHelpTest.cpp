/*
 * Checks the help of the cash flow window against wording written out here. The help texts come
 * from one shared HelpTables and are cut into lines at CR LF; the formula text is then cut into
 * blocks, which are matched to results by position. A change of the help's wording, or of the
 * order of the results, therefore needs the same change here. Two checks ask the core itself: for
 * the field named in a result's definition, and for the sentence that says why a result is なし.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CrLfLines.h"
#include "core/cashflow/Definitions.h"
#include "help/HelpTexts.h"

namespace orvanta::help {
namespace {

using core::cashflow::NoneReason;
using core::cashflow::Result;
using test::SplitCrLf;

// Built at the first call and kept until the program ends, so the references that tests take to
// its texts stay valid.
const HelpTables& Tables()
{
    static const HelpTables tables;
    return tables;
}

// The blocks of the formula text, one a result, split at the empty lines.
std::vector<std::vector<std::string>> Blocks(const std::string& text)
{
    // One empty block to begin with, so that back() exists for the first line. Each empty line
    // opens a further block: seven of them give eight blocks, and a doubled or trailing one adds
    // an empty block, which upsets the count.
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string& line : SplitCrLf(text)) {
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    return blocks;
}

struct ResultCase {
    const char* name;
    Result result;
    std::string_view field;
    std::vector<std::string> block;  // as the help shows it, without the meaning after 】
};

// Google Test finds this by argument-dependent lookup and prints the name in a failure instead of
// the bytes of the struct.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class CashFlowFormulaTest : public testing::TestWithParam<ResultCase> {};

// Every result in the window's tab order, with its definition and every case of なし.
TEST_P(CashFlowFormulaTest, ShowsTheDefinitionAndWhenItIsNone)
{
    const ResultCase& c = GetParam();
    // The enumerator's value is the block's position, so Result and the blocks of the help must be
    // reordered together.
    const auto index = static_cast<std::size_t>(c.result);
    const auto blocks = Blocks(Tables().FormTextF());
    ASSERT_EQ(blocks.size(), core::cashflow::kResultCount);
    const std::vector<std::string>& block = blocks[index];
    // Equal sizes keep both indexings in the loop below in range. A なし line added to a result that
    // has none here, such as Npv, also fails at this point.
    ASSERT_EQ(block.size(), c.block.size());
    // The first line names the result, then says what it means.
    EXPECT_TRUE(block[0].starts_with(c.block[0])) << block[0];
    // Sizes count bytes. A Japanese character takes three in UTF-8, so 12 bytes are four
    // characters, and the meaning with its closing 。 must be longer than that.
    EXPECT_GT(block[0].size(), c.block[0].size() + 12) << "no meaning after the caption";
    EXPECT_TRUE(block[0].ends_with("。")) << block[0];
    for (std::size_t k = 1; k < block.size(); ++k) EXPECT_EQ(block[k], c.block[k]) << k;
    EXPECT_EQ(core::cashflow::FindDefinition(c.result).field, c.field);
}

// Npv and Nfv have no なし line: with N = 0 their formulas still give c(0). The function at the end
// makes the test names, which must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Results, CashFlowFormulaTest,
    testing::Values(
        ResultCase{"Npv",
                   Result::Npv,
                   "txtNpv",
                   {"【正味現価】", "NPV = Σ c(k) * (1 + i) ^ -k  (k = 0, 1, …, N)",
                    "＜ NPV = 正味現価, c(k) = 期 k の金額, i = 利率, N = 最後の期 ＞"}},
        ResultCase{"Nav",
                   Result::Nav,
                   "txtNav",
                   {"【正味年価】", "NAV = NPV * i * (1 + i) ^ N / ((1 + i) ^ N - 1)",
                    "i = 0 のとき NAV = NPV / N",
                    "＜ NAV = 正味年価, NPV = 正味現価, i = 利率, N = 最後の期 ＞",
                    "なし: 最後の期が 0（N = 0）であるとき。"}},
        ResultCase{"Nfv",
                   Result::Nfv,
                   "txtNfv",
                   {"【正味終価】", "NFV = NPV * (1 + i) ^ N",
                    "＜ NFV = 正味終価, NPV = 正味現価, i = 利率, N = 最後の期 ＞"}},
        ResultCase{"Irr",
                   Result::Irr,
                   "txtIrr",
                   {"【内部収益率】", "Σ c(k) * (1 + r) ^ -k = 0  (k = 0, 1, …, N;  r > -1)",
                    "＜ r = 内部収益率, c(k) = 期 k の金額, N = 最後の期 ＞",
                    "なし: 正味現価が 0 になる利率が r > -1 にないとき。"}},
        ResultCase{"Mirr",
                   Result::Mirr,
                   "txtMirr",
                   {"【修正内部収益率】",
                    "MIRR = (Σ[c(k) > 0] c(k) * (1 + r) ^ (N - k) / (-Σ[c(k) < 0] c(k) * (1 + f) "
                    "^ -k)) ^ (1 / N) - 1",
                    "＜ MIRR = 修正内部収益率, f = 借入利率, r = 再投資利率, c(k) = 期 k の金額, "
                    "N = 最後の期 ＞",
                    "なし: 受取り（正の金額）と支払い（負の金額）の一方しかないとき、"
                    "または最後の期が 0（N = 0）であるとき。"}},
        ResultCase{
            "Payback",
            Result::Payback,
            "txtPayback",
            {"【回収期間】", "PB = k - 1 + (-C(k - 1)) / c(k)",
             "C(k) = c(0) + c(1) + … + c(k),  k は C(k - 1) < 0 ≤ C(k) となる最初の期 (k ≥ 1)",
             "＜ PB = 回収期間, c(k) = 期 k の金額, C(k) = 期 k までの累計 ＞",
             "なし: 累計が負になることがないとき、または負になった累計が 0 "
             "以上に戻らないとき。"}},
        ResultCase{"DiscPayback",
                   Result::DiscPayback,
                   "txtDiscPayback",
                   {"【割引回収期間】", "DPB = k - 1 + (-D(k - 1)) / (c(k) * (1 + i) ^ -k)",
                    "D(k) = Σ c(j) * (1 + i) ^ -j  (j = 0, 1, …, k),  k は D(k - 1) < 0 ≤ D(k) "
                    "となる最初の期 (k ≥ 1)",
                    "＜ DPB = 割引回収期間, c(k) = 期 k の金額, D(k) = 期 k までの割り引いた累計, "
                    "i = 利率 ＞",
                    "なし: 割り引いた累計が負になることがないとき、"
                    "または負になった割り引いた累計が 0 以上に戻らないとき。"}},
        ResultCase{"Pi",
                   Result::Pi,
                   "txtPi",
                   {"【収益性指数】",
                    "PI = Σ[c(k) > 0] c(k) * (1 + i) ^ -k / (-Σ[c(k) < 0] c(k) * (1 + i) ^ -k)",
                    "＜ PI = 収益性指数, c(k) = 期 k の金額, i = 利率 ＞",
                    "なし: 支払い（負の金額）がないとき。"}}),
    [](const testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

TEST(CashFlowHelp, NamesEveryResultInTheWindowsOrder)
{
    EXPECT_EQ(Tables().FuncTextF(),
              "期ごとの受取りと支払い（キャッシュフロー）から、正味現価、正味年価、正味終価、"
              "内部収益率、修正内部収益率、回収期間、割引回収期間、収益性指数を求める。");
}

// CR LF only between lines, none at either end, and no empty line but between the results.
TEST(CashFlowHelp, TextsHaveTheirLineBreaksOnlyBetweenLines)
{
    for (const std::string* text :
         {&Tables().FuncTextF(), &Tables().FormTextF(), &Tables().CommTextF()}) {
        const auto lines = SplitCrLf(*text);
        ASSERT_FALSE(lines.empty());
        EXPECT_FALSE(lines.front().empty());
        EXPECT_FALSE(lines.back().empty());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // A CR or LF still inside a line after the split was not part of a pair.
            EXPECT_EQ(lines[k].find_first_of("\r\n"), std::string::npos) << k;
            if (k > 0 && lines[k].empty()) {
                EXPECT_FALSE(lines[k - 1].empty()) << k;
            }
        }
    }
    for (const std::string& line : SplitCrLf(Tables().CommTextF())) EXPECT_FALSE(line.empty());
}

// The notes: the inputs' forms, and what several rates mean and how the picture decides.
TEST(CashFlowHelp, NotesExplainSeveralRatesAndThePicture)
{
    const std::string& comm = Tables().CommTextF();
    for (const std::string_view phrase :
         {"△・▲・かっこ", "1 から 9999", "-1 より大きい", "二つ以上", "正味現価の図",
          "0 の線より上(有利)か下(不利)か", "「（重根）」", "「すべての利率」", "再び負になる"}) {
        EXPECT_NE(comm.find(phrase), std::string::npos) << phrase;
    }
}

struct NoteCase {
    const char* name;
    Result result;
    NoneReason reason;
    std::string_view note;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class CashFlowNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(CashFlowNoteTest, SaysWhyInOneSentence)
{
    // The sentence depends on both arguments: the result gives its subject, the reason the clause
    // before なしです.
    EXPECT_EQ(core::cashflow::NoneNote(GetParam().result, GetParam().reason), GetParam().note);
}

// Each reason appears once, with a result it applies to. The discounted payback has a reason of
// its own, worded with 割り引いた累計 instead of 累計.
INSTANTIATE_TEST_SUITE_P(
    Notes, CashFlowNoteTest,
    testing::Values(
        NoteCase{"NavNoPeriods", Result::Nav, NoneReason::NoPeriods,
                 "正味年価は、最後の期が 0（N = 0）であるため、なしです。"},
        NoteCase{"IrrNoRoot", Result::Irr, NoneReason::NoRoot,
                 "内部収益率は、正味現価が 0 になる利率が r > -1 にないため、なしです。"},
        NoteCase{"MirrOneSign", Result::Mirr, NoneReason::OneSign,
                 "修正内部収益率は、受取り（正の金額）と支払い（負の金額）の一方しかないため、"
                 "なしです。"},
        NoteCase{"PaybackNeverRecovers", Result::Payback, NoneReason::NeverRecovers,
                 "回収期間は、負になった累計が 0 以上に戻らないため、なしです。"},
        NoteCase{"DiscPaybackNeverBelowZero", Result::DiscPayback, NoneReason::DiscNeverBelowZero,
                 "割引回収期間は、割り引いた累計が負になることがないため、なしです。"},
        NoteCase{"PiNoPayments", Result::Pi, NoneReason::NoPayments,
                 "収益性指数は、支払い（負の金額）がないため、なしです。"}),
    [](const testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::help
