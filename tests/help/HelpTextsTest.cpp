#include "help/HelpTexts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/FormulaTable.h"

namespace orvanta::help {
namespace {

using core::BaseValue;
using core::PayTiming;
using core::SeriesKind;

constexpr SeriesKind kCats[] = {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat};
constexpr PayTiming kPays[] = {PayTiming::End, PayTiming::Beg};
constexpr BaseValue kVals[] = {BaseValue::P, BaseValue::M, BaseValue::S};

const HelpTables& Tables()
{
    static const HelpTables tables;
    return tables;
}

std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

std::size_t CodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    for (const unsigned char byte : utf8) count += (byte & 0xC0) != 0x80;
    return count;
}

std::size_t CountCrLf(const std::string& text)
{
    std::size_t count = 0;
    for (auto pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2))
        ++count;
    return count;
}

// Line breaks: every CR is followed by LF and every LF preceded by CR, and the
// text neither starts nor ends with one.
void ExpectWellFormedLines(const std::string& text, std::size_t crLfCount, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(CountCrLf(text), crLfCount);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            EXPECT_TRUE(k + 1 < text.size() && text[k + 1] == '\n') << k;
        }
        if (text[k] == '\n') {
            EXPECT_TRUE(k > 0 && text[k - 1] == '\r') << k;
        }
    }
    EXPECT_NE(text.front(), '\r');
    EXPECT_NE(text.front(), '\n');
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}

struct AllTexts {
    std::string what;
    std::string text;
    std::size_t crLf;
};

std::vector<AllTexts> EveryText()
{
    std::vector<AllTexts> all;
    const auto& t = Tables();
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto val : kVals) {
                const auto tag = std::to_string(static_cast<int>(val)) + "," +
                                 std::to_string(static_cast<int>(pay)) + "," +
                                 std::to_string(static_cast<int>(cat));
                all.push_back({"FuncText " + tag, t.FuncText(val, pay, cat), 0});
                for (int step = 0; step < 2; ++step) {
                    all.push_back({"FormText " + std::to_string(step) + "," + tag,
                                   t.FormText(step, val, pay, cat), 1});
                }
            }
        }
    }
    for (const auto pay : kPays) {
        const auto tag = std::to_string(static_cast<int>(pay));
        all.push_back({"FuncTextP " + tag, t.FuncTextP(pay), 0});
        all.push_back({"FormTextP " + tag, t.FormTextP(pay), 0});
    }
    all.push_back({"CommText", t.CommText(), 5});
    all.push_back({"Help1Text", Help1Text(), 8});
    all.push_back({"Help2Text", Help2Text(), 6});
    return all;
}

TEST(HelpTextLines, EveryTextHasItsLineBreaksOnlyBetweenLines)
{
    const auto all = EveryText();
    ASSERT_EQ(all.size(), 18u + 36u + 2u + 2u + 3u);
    for (const auto& entry : all) ExpectWellFormedLines(entry.text, entry.crLf, entry.what);
}

TEST(HelpTextLines, GeneralHelpHasItsEmptyLinesWhereTheParagraphsBreak)
{
    const auto help1 = SplitCrLf(Help1Text());
    ASSERT_EQ(help1.size(), 9u);
    for (std::size_t k = 0; k < help1.size(); ++k)
        EXPECT_EQ(help1[k].empty(), k == 3 || k == 7) << k;

    const auto help2 = SplitCrLf(Help2Text());
    ASSERT_EQ(help2.size(), 7u);
    for (std::size_t k = 0; k < help2.size(); ++k) EXPECT_EQ(help2[k].empty(), k % 2 == 1) << k;

    const auto comm = SplitCrLf(Tables().CommText());
    for (const auto& line : comm) EXPECT_FALSE(line.empty());
}

TEST(HelpTextLines, GeneralHelpIsTheSameAtEveryCall)
{
    EXPECT_EQ(Help1Text(), Help1Text());
    EXPECT_EQ(Help2Text(), Help2Text());
    EXPECT_NE(Help1Text(), Help2Text());
}

struct FuncCase {
    BaseValue val;
    PayTiming pay;
    SeriesKind cat;
    std::string_view text;
};

// Val is the first index: swapping it with Cat would give other texts here.
TEST(FuncText, IsIndexedByValThenPayThenCat)
{
    const FuncCase cases[] = {
        {BaseValue::P, PayTiming::End, SeriesKind::Equ,
         "現価(P)から、毎期末払いの等価年価(M)と終価(S)を求める。"},
        {BaseValue::M, PayTiming::End, SeriesKind::Equ,
         "毎期末払いの等価年価(M)から、現価(P)と終価(S)を求める。"},
        {BaseValue::P, PayTiming::End, SeriesKind::Def,
         "現価(P)から、毎期末払いの等差年価(U)と終価(S)を求める。"},
        {BaseValue::S, PayTiming::Beg, SeriesKind::Rat,
         "終価(S)から、毎期首払いの等比年価(A)と現価(P)を求める。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tables().FuncText(c.val, c.pay, c.cat), c.text)
            << static_cast<int>(c.val) << static_cast<int>(c.pay) << static_cast<int>(c.cat);
    }
}

TEST(FuncText, NamesThePeriodicValueAndTimingOfItsCase)
{
    const std::string_view periodic[] = {"等価年価(M)", "等差年価(U)", "等比年価(A)"};
    const std::string_view timing[] = {"毎期末払い", "毎期首払い"};
    const std::string_view given[] = {"現価(P)から", "年価(", "終価(S)から"};
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto val : kVals) {
                const auto& text = Tables().FuncText(val, pay, cat);
                EXPECT_NE(text.find(periodic[static_cast<int>(cat)]), std::string::npos) << text;
                EXPECT_NE(text.find(timing[static_cast<int>(pay)]), std::string::npos) << text;
                EXPECT_NE(text.find(given[static_cast<int>(val)]), std::string::npos) << text;
            }
        }
    }
}

struct FormCase {
    int step;
    BaseValue val;
    PayTiming pay;
    SeriesKind cat;
    std::string_view text;
};

TEST(FormText, ShowsFormulaAndLegendAsTheContextHelpDoes)
{
    const FormCase cases[] = {
        {0, BaseValue::S, PayTiming::End, SeriesKind::Equ,
         "M = S * i / ((1 + i) ^ n - 1)\r\n＜ M = 年価, S = 終価, i = 利率, n = 期間 ＞"},
        {1, BaseValue::S, PayTiming::End, SeriesKind::Equ,
         "P = M * (1 - (1 + i) ^ -n) / i\r\n＜ P = 現価, M = 年価, i = 利率, n = 期間 ＞"},
        {1, BaseValue::P, PayTiming::Beg, SeriesKind::Equ,
         "S = M * (((1 + i) ^ n - 1) * (1 + i)) / i\r\n"
         "＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞ "},
        {0, BaseValue::P, PayTiming::End, SeriesKind::Rat,
         "A = P * (((1 + h) - (1 + i)) * (1 + i) ^ n) / ((1 + h) ^ n - (1 + i) ^ n)\r\n"
         "＜ A = 年価, P = 現価, i = 利率, h = 変動率, n = 期間 ＞"},
        {0, BaseValue::M, PayTiming::Beg, SeriesKind::Def,
         "P = U * (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / (i * (1 + i) ^ n) - (n / (1 + i) ^ "
         "n))\r\n＜ P = 現価, U = 年価, i = 利率, n = 期間 ＞"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tables().FormText(c.step, c.val, c.pay, c.cat), c.text) << c.text;
    }
}

TEST(FormText, SharedFormulasGiveIdenticalTexts)
{
    const auto& t = Tables();
    EXPECT_EQ(t.FormText(1, BaseValue::P, PayTiming::End, SeriesKind::Equ),
              t.FormText(1, BaseValue::M, PayTiming::End, SeriesKind::Equ));
    EXPECT_EQ(t.FormText(0, BaseValue::M, PayTiming::Beg, SeriesKind::Rat),
              t.FormText(1, BaseValue::S, PayTiming::Beg, SeriesKind::Rat));
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            // S from the periodic value, and P from the periodic value.
            EXPECT_EQ(t.FormText(1, BaseValue::P, pay, cat), t.FormText(1, BaseValue::M, pay, cat));
            EXPECT_EQ(t.FormText(0, BaseValue::M, pay, cat), t.FormText(1, BaseValue::S, pay, cat));
        }
    }
}

TEST(FormText, ThirtySixEntriesHoldTwentyFourDifferentTexts)
{
    std::set<std::string> distinct;
    for (const auto cat : kCats)
        for (const auto pay : kPays)
            for (const auto val : kVals)
                for (int step = 0; step < 2; ++step)
                    distinct.insert(Tables().FormText(step, val, pay, cat));
    EXPECT_EQ(distinct.size(), 24u);
}

std::string LegendOf(int step, BaseValue val, PayTiming pay, SeriesKind cat)
{
    const auto lines = SplitCrLf(Tables().FormText(step, val, pay, cat));
    return lines.size() == 2 ? lines[1] : std::string{};
}

TEST(FormText, OnlyTheEquBegLegendOfSFromMHasATrailingBlank)
{
    const auto beg = LegendOf(1, BaseValue::P, PayTiming::Beg, SeriesKind::Equ);
    const auto end = LegendOf(1, BaseValue::P, PayTiming::End, SeriesKind::Equ);
    EXPECT_EQ(CodePoints(beg), 35u);
    EXPECT_EQ(CodePoints(end), 34u);
    EXPECT_EQ(beg, end + " ");

    // Elsewhere a legend depends only on Cat and the two values joined.
    for (const auto cat : kCats) {
        for (const auto val : kVals) {
            for (int step = 0; step < 2; ++step) {
                const bool sFromM = cat == SeriesKind::Equ && step == 1 && val != BaseValue::S;
                if (sFromM) continue;
                EXPECT_EQ(LegendOf(step, val, PayTiming::Beg, cat),
                          LegendOf(step, val, PayTiming::End, cat))
                    << step << static_cast<int>(val) << static_cast<int>(cat);
            }
        }
    }
}

// The ASCII letters of a formula line are its variables (no function names occur).
std::set<char> FormulaVariables(std::string_view formula)
{
    std::set<char> vars;
    for (const char ch : formula) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) vars.insert(ch);
    }
    return vars;
}

// A legend names each variable as "X = ...", in order.
std::vector<char> LegendNames(std::string_view legend)
{
    std::vector<char> names;
    for (auto pos = legend.find(" = "); pos != std::string_view::npos;
         pos = legend.find(" = ", pos + 3)) {
        if (pos > 0) names.push_back(legend[pos - 1]);
    }
    return names;
}

TEST(FormText, FormulaLineIsTheCalculatedStepAndLegendNamesItsVariables)
{
    const std::set<char> known = {'P', 'M', 'U', 'A', 'S', 'i', 'h', 'n'};
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto val : kVals) {
                for (int step = 0; step < 2; ++step) {
                    const auto lines = SplitCrLf(Tables().FormText(step, val, pay, cat));
                    ASSERT_EQ(lines.size(), 2u);
                    const auto& formula = lines[0];
                    const auto& legend = lines[1];
                    SCOPED_TRACE(formula + " | " + legend);

                    EXPECT_EQ(formula, core::FindValueCase(cat, pay, val).step[step]);

                    EXPECT_TRUE(legend.starts_with("＜ ")) << legend;
                    EXPECT_TRUE(legend.ends_with(" ＞") || legend.ends_with(" ＞ ")) << legend;

                    const auto names = LegendNames(legend);
                    ASSERT_FALSE(names.empty());
                    EXPECT_EQ(names.front(), formula.front());
                    const std::set<char> nameSet(names.begin(), names.end());
                    EXPECT_EQ(nameSet.size(), names.size()) << "a name is repeated";
                    const auto vars = FormulaVariables(formula);
                    EXPECT_EQ(nameSet, vars);
                    for (const char v : vars) EXPECT_TRUE(known.contains(v)) << v;
                }
            }
        }
    }
}

TEST(PaybackTexts, AreTheCalculatedFormulaAndItsDescription)
{
    const auto& t = Tables();
    EXPECT_EQ(t.FormTextP(PayTiming::Beg), "n = (LOG(R / (R * (1 + i) - i * C)) / LOG(1 + i)) + 1");
    EXPECT_EQ(t.FormTextP(PayTiming::End), "n = LOG(R / (R - i * C)) / LOG(1 + i)");
    for (const auto pay : kPays) EXPECT_EQ(t.FormTextP(pay), core::PaybackFormula(pay));
    EXPECT_EQ(t.FuncTextP(PayTiming::End),
              "初期投資(C)と毎期末払いの等価報収(R)から、回収期間(n)を求める。");
    EXPECT_EQ(t.FuncTextP(PayTiming::Beg),
              "初期投資(C)と毎期首払いの等価報収(R)から、回収期間(n)を求める。");
}

TEST(CommText, ThirdLineContinuesTheSecondWithAnIdeographicSpace)
{
    const auto lines = SplitCrLf(Tables().CommText());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "期間は整数でなくてもＯＫ。");
    EXPECT_EQ(lines[2], "\u3000また、算定対象となる当該期間単位(年／半年／月など)で指定する。");
    EXPECT_EQ(lines[3], "利率と変動率は、数値を直接入力する。(ex. 3% → 0.03)");
}

TEST(GeneralHelp, FirstAndLastLinesAreAsShown)
{
    const auto help1 = SplitCrLf(Help1Text());
    ASSERT_EQ(help1.size(), 9u);
    EXPECT_EQ(help1.front(), "現在の１万円は１０年後も同じ１万円でしょうか。");
    EXPECT_EQ(help1.back(), "なお、詳細については、下の「解説ボタン」をクリックしてください。");
    const auto help2 = SplitCrLf(Help2Text());
    ASSERT_EQ(help2.size(), 7u);
    EXPECT_EQ(help2.back(),
              "③等比年価…毎回の価値が一定率変動するもの(ex.月々５％づつ増加または減少)");
}

TEST(HelpTablesDeathTest, OutOfRangeCodeAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& t = Tables();
    EXPECT_DEATH(t.FormText(2, BaseValue::P, PayTiming::End, SeriesKind::Equ), "");
    EXPECT_DEATH(t.FuncText(static_cast<BaseValue>(3), PayTiming::End, SeriesKind::Equ), "");
    EXPECT_DEATH(t.FuncTextP(static_cast<PayTiming>(-1)), "");
}

}  // namespace
}  // namespace orvanta::help
