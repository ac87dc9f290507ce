/*
 * Checks the help texts of the value conversion, payback and rate windows for line breaks, for
 * wording and for agreement with the core. Tables are asked by case, that is by base value or
 * known pair, timing and kind, and loops over the constant arrays below cover the combinations.
 * Wording is compared with literals, while the conversion formulas are also parsed and evaluated
 * over a CalcState and compared with what core::Calculate stores. The rate formulas are compared
 * with the rows of the core's rate table. Tests share one HelpTables and change nothing in it, so
 * they can run in any order.
 */
#include "help/HelpTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CrLfLines.h"
#include "core/Calculate.h"
#include "core/FormulaTable.h"

namespace orvanta::help {
namespace {

using core::BaseValue;
using core::PayTiming;
using core::SeriesKind;
using test::SplitCrLf;

// The three axes of a case: 3 kinds, 2 timings and 3 base values make 18 cases. The totals 18, 36
// and 24 expected further down follow from these arrays, so a new enumerator means changing both.
constexpr SeriesKind kCats[] = {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat};
constexpr PayTiming kPays[] = {PayTiming::End, PayTiming::Beg};
constexpr BaseValue kVals[] = {BaseValue::P, BaseValue::M, BaseValue::S};

// Built at the first call and shared by the tests of this file; references to its texts stay valid
// until the program ends.
const HelpTables& Tables()
{
    static const HelpTables tables;
    return tables;
}

// Counts pairs, so a lone CR or LF adds nothing here and has to be found by the scan in
// ExpectWellFormedLines. The search goes on two bytes further, behind the pair just counted.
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
    // front() and back() below need a text that is not empty. The assertion leaves only this
    // function, so a caller's loop goes on with its next text.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(CountCrLf(text), crLfCount);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            // The range test comes first, so a CR as the last byte is reported instead of reading
            // past the text.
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

// A text with a label for failure messages and the number of CR LF pairs it must hold, which is
// one less than its number of lines.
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
                // The numbers stand in the order of the arguments, val, pay, cat, so a failing
                // label can be read as the call that gave the text.
                const auto tag = std::to_string(static_cast<int>(val)) + "," +
                                 std::to_string(static_cast<int>(pay)) + "," +
                                 std::to_string(static_cast<int>(cat));
                all.push_back({"FuncText " + tag, t.FuncText(val, pay, cat), 0});
                for (int step = 0; step < 2; ++step) {
                    // One break: it parts the formula line from its legend.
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
    // The six lines of the notes have five breaks; the general helps have nine and seven lines,
    // their empty ones included.
    all.push_back({"CommText", t.CommText(), 5});
    all.push_back({"Help1Text", Help1Text(), 8});
    all.push_back({"Help2Text", Help2Text(), 6});
    return all;
}

TEST(HelpTextLines, EveryTextHasItsLineBreaksOnlyBetweenLines)
{
    const auto all = EveryText();
    // 18 descriptions, 36 formulas (18 cases of two steps), two texts of each payback kind and
    // three single texts make 61. Without this count a loop that lost a case would still pass.
    ASSERT_EQ(all.size(), 18u + 36u + 2u + 2u + 3u);
    for (const auto& entry : all) ExpectWellFormedLines(entry.text, entry.crLf, entry.what);
}

TEST(HelpTextLines, GeneralHelpHasItsEmptyLinesWhereTheParagraphsBreak)
{
    const auto help1 = SplitCrLf(Help1Text());
    ASSERT_EQ(help1.size(), 9u);
    // Three lines, an empty one, three lines, an empty one and a last line: the empty lines have
    // the indices 3 and 7.
    for (std::size_t k = 0; k < help1.size(); ++k)
        EXPECT_EQ(help1[k].empty(), k == 3 || k == 7) << k;

    const auto help2 = SplitCrLf(Help2Text());
    ASSERT_EQ(help2.size(), 7u);
    // Text and empty lines alternate, so each odd index is an empty line.
    for (std::size_t k = 0; k < help2.size(); ++k) EXPECT_EQ(help2[k].empty(), k % 2 == 1) << k;

    const auto comm = SplitCrLf(Tables().CommText());
    for (const auto& line : comm) EXPECT_FALSE(line.empty());
}

struct FuncCase {
    const char* name;
    BaseValue val;
    PayTiming pay;
    SeriesKind cat;
    std::string_view text;
};

// Called by Google Test to show a failing parameter by its name; without it the struct would be
// printed as raw bytes.
void PrintTo(const FuncCase& c, std::ostream* os) { *os << c.name; }

class FuncTextTest : public testing::TestWithParam<FuncCase> {};

// Val is the first index: swapping it with Cat would give other texts here.
TEST_P(FuncTextTest, IsTheDescriptionOfItsCase)
{
    const FuncCase& c = GetParam();
    EXPECT_EQ(Tables().FuncText(c.val, c.pay, c.cat), c.text);
}

// BaseValue::M stands for the periodic value of whichever kind is chosen: the same code reads
// 等価年価(M), 等差年価(U) or 等比年価(A). The case names become test names and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    AllCases, FuncTextTest,
    testing::Values(FuncCase{"EquEndP", BaseValue::P, PayTiming::End, SeriesKind::Equ,
                             "現価(P)から、毎期末払いの等価年価(M)と終価(S)を求める。"},
                    FuncCase{"EquEndM", BaseValue::M, PayTiming::End, SeriesKind::Equ,
                             "毎期末払いの等価年価(M)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"EquEndS", BaseValue::S, PayTiming::End, SeriesKind::Equ,
                             "終価(S)から、毎期末払いの等価年価(M)と現価(P)を求める。"},
                    FuncCase{"EquBegP", BaseValue::P, PayTiming::Beg, SeriesKind::Equ,
                             "現価(P)から、毎期首払いの等価年価(M)と終価(S)を求める。"},
                    FuncCase{"EquBegM", BaseValue::M, PayTiming::Beg, SeriesKind::Equ,
                             "毎期首払いの等価年価(M)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"EquBegS", BaseValue::S, PayTiming::Beg, SeriesKind::Equ,
                             "終価(S)から、毎期首払いの等価年価(M)と現価(P)を求める。"},
                    FuncCase{"DefEndP", BaseValue::P, PayTiming::End, SeriesKind::Def,
                             "現価(P)から、毎期末払いの等差年価(U)と終価(S)を求める。"},
                    FuncCase{"DefEndM", BaseValue::M, PayTiming::End, SeriesKind::Def,
                             "毎期末払いの等差年価(U)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"DefEndS", BaseValue::S, PayTiming::End, SeriesKind::Def,
                             "終価(S)から、毎期末払いの等差年価(U)と現価(P)を求める。"},
                    FuncCase{"DefBegP", BaseValue::P, PayTiming::Beg, SeriesKind::Def,
                             "現価(P)から、毎期首払いの等差年価(U)と終価(S)を求める。"},
                    FuncCase{"DefBegM", BaseValue::M, PayTiming::Beg, SeriesKind::Def,
                             "毎期首払いの等差年価(U)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"DefBegS", BaseValue::S, PayTiming::Beg, SeriesKind::Def,
                             "終価(S)から、毎期首払いの等差年価(U)と現価(P)を求める。"},
                    FuncCase{"RatEndP", BaseValue::P, PayTiming::End, SeriesKind::Rat,
                             "現価(P)から、毎期末払いの等比年価(A)と終価(S)を求める。"},
                    FuncCase{"RatEndM", BaseValue::M, PayTiming::End, SeriesKind::Rat,
                             "毎期末払いの等比年価(A)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"RatEndS", BaseValue::S, PayTiming::End, SeriesKind::Rat,
                             "終価(S)から、毎期末払いの等比年価(A)と現価(P)を求める。"},
                    FuncCase{"RatBegP", BaseValue::P, PayTiming::Beg, SeriesKind::Rat,
                             "現価(P)から、毎期首払いの等比年価(A)と終価(S)を求める。"},
                    FuncCase{"RatBegM", BaseValue::M, PayTiming::Beg, SeriesKind::Rat,
                             "毎期首払いの等比年価(A)から、現価(P)と終価(S)を求める。"},
                    FuncCase{"RatBegS", BaseValue::S, PayTiming::Beg, SeriesKind::Rat,
                             "終価(S)から、毎期首払いの等比年価(A)と現価(P)を求める。"}),
    [](const testing::TestParamInfo<FuncCase>& info) { return info.param.name; });

// A few entries in full, as the context help shows them: one per kind and timing, the long
// 等差 期首 lines, and the one legend with a blank after "＞".
struct FormCase {
    const char* name;
    // Step 0 computes the first unknown from the base value, step 1 the second from the result of
    // step 0. With base P of the 等価 kind these are M from P, then S from M.
    int step;
    BaseValue val;
    PayTiming pay;
    SeriesKind cat;
    std::string_view formula;
    std::string_view legend;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormTextTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormTextTest, IsTheFormulaLineAndItsLegend)
{
    const FormCase& c = GetParam();
    // The legend is compared to its last byte, so a blank added or lost after ＞ fails.
    EXPECT_EQ(Tables().FormText(c.step, c.val, c.pay, c.cat),
              std::string(c.formula) + "\r\n" + std::string(c.legend));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FormTextTest,
    testing::Values(
        FormCase{"EquEndPStep0", 0, BaseValue::P, PayTiming::End, SeriesKind::Equ,
                 "M = P * i / (1 - (1 + i) ^ -n)", "＜ M = 年価, P = 現価, i = 利率, n = 期間 ＞"},
        FormCase{"EquEndPStep1", 1, BaseValue::P, PayTiming::End, SeriesKind::Equ,
                 "S = M * ((1 + i) ^ n - 1) / i", "＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞"},
        FormCase{"EquBegMStep1", 1, BaseValue::M, PayTiming::Beg, SeriesKind::Equ,
                 "S = M * (((1 + i) ^ n - 1) * (1 + i)) / i",
                 "＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞ "},
        FormCase{"DefEndSStep0", 0, BaseValue::S, PayTiming::End, SeriesKind::Def,
                 "U = S * i / ((((1 + i) ^ n - 1) / i) - n)",
                 "＜ U = 年価, S = 終価, i = 利率, n = 期間 ＞"},
        FormCase{"DefBegMStep0", 0, BaseValue::M, PayTiming::Beg, SeriesKind::Def,
                 "P = U * (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / (i * (1 + i) ^ n) - (n / (1 "
                 "+ i) ^ n))",
                 "＜ P = 現価, U = 年価, i = 利率, n = 期間 ＞"},
        FormCase{"RatEndPStep0", 0, BaseValue::P, PayTiming::End, SeriesKind::Rat,
                 "A = P * (((1 + h) - (1 + i)) * (1 + i) ^ n) / ((1 + h) ^ n - (1 + i) ^ n)",
                 "＜ A = 年価, P = 現価, i = 利率, h = 変動率, n = 期間 ＞"},
        FormCase{"RatBegSStep1", 1, BaseValue::S, PayTiming::Beg, SeriesKind::Rat,
                 "P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) / (1 + i) - 1) * (1 + i) ^ n)",
                 "＜ P = 現価, A = 年価, i = 利率, h = 変動率, n = 期間 ＞"}),
    [](const testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// What the help names each letter, as its legends read.
std::string_view NameOf(char letter)
{
    // The three periodic letters share one name. An unexpected letter gives "?", which makes the
    // comparison of the legends fail and shows up in its message.
    switch (letter) {
        case 'P': return "現価";
        case 'S': return "終価";
        case 'M':
        case 'U':
        case 'A': return "年価";
        default: return "?";
    }
}

// Every entry as a reader sees it: the formula line, then the legend that names its target
// first, the value it is computed from second, then the rate, 変動率 for 等比, and the
// period; within a kind and timing the two steps that compute the same value show the
// same text, so the 36 entries hold 24 texts.
TEST(FormTexts, EveryLegendNamesItsFormulasLettersAndTheSharedStepsShowOneText)
{
    // Gathers the texts over the whole loop; the set drops repeats, so its size at the end is the
    // number of different texts.
    std::set<std::string> distinct;
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto val : kVals) {
                for (int step = 0; step < 2; ++step) {
                    const std::string& text = Tables().FormText(step, val, pay, cat);
                    SCOPED_TRACE(text);
                    distinct.insert(text);
                    const auto lines = SplitCrLf(text);
                    ASSERT_EQ(lines.size(), 2u);
                    const std::string& formula = lines[0];
                    // Index 4 is read below: in "M = P" the target is at 0, " = " at 1 to 3 and
                    // the source at 4.
                    ASSERT_GE(formula.size(), 5u);
                    ASSERT_EQ(formula.substr(1, 3), " = ");
                    // This relies on the right side beginning with the source letter, so a formula
                    // rewritten to start with a bracket would need another way to find it.
                    const char target = formula[0], from = formula[4];
                    // The legend is rebuilt from the formula's own letters, so a legend that
                    // belongs to another entry is noticed even if it is well formed.
                    std::string legend = "＜ " + std::string(1, target) + " = " +
                                         std::string(NameOf(target)) + ", " +
                                         std::string(1, from) + " = " +
                                         std::string(NameOf(from)) + ", i = 利率, " +
                                         (cat == SeriesKind::Rat ? "h = 変動率, " : "") +
                                         "n = 期間 ＞";
                    // The one legend that has always ended in a blank.
                    if (cat == SeriesKind::Equ && pay == PayTiming::Beg && target == 'S')
                        legend += " ";
                    EXPECT_EQ(lines[1], legend);
                }
            }
            // From P the steps are P to M, then M to S; from M they are M to P, then M to S. Both
            // second steps therefore compute S from the periodic value.
            EXPECT_EQ(Tables().FormText(1, BaseValue::P, pay, cat),
                      Tables().FormText(1, BaseValue::M, pay, cat));
            // The other shared computation is P from the periodic value: the first step from base
            // M, and the second from base S after S to M.
            EXPECT_EQ(Tables().FormText(0, BaseValue::M, pay, cat),
                      Tables().FormText(1, BaseValue::S, pay, cat));
        }
    }
    // A kind and timing has six entries, of which two pairs are equal, leaving four texts; six
    // such groups give 24.
    EXPECT_EQ(distinct.size(), 24u);
}

// A formula line read as the help tells the reader to: ^ binds tighter than * and /, these
// tighter than + and -, equal ranks from the left, "^ -n" the power minus n.
class FormulaReader {
public:
    // Keeps a view and a reference, not copies: the text and the state must outlive the reader.
    FormulaReader(std::string_view text, const core::CalcState& state) : m_text(text), m_state(state)
    {
    }
    // The methods below form a recursive descent, Sum to Product to Power to Operand, and share
    // m_pos as their reading position. It is not set back, so a reader serves for one call: a
    // second one starts at the end of the text and gives NaN.
    double Value()
    {
        const double v = Sum();
        Blanks();
        // Characters left over, such as an unmatched closing bracket, mean the line was not
        // understood. NaN then fails the EXPECT_NEAR of the caller, since no comparison with it
        // holds.
        if (m_pos != m_text.size()) m_bad = true;
        return m_bad ? std::nan("") : v;
    }

private:
    void Blanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
    }
    // Skips blanks, then consumes c only if it is next. On false the position stands at the next
    // visible character, so the caller can try another one.
    bool Take(char c)
    {
        Blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Adding as it reads makes equal ranks go from the left: 9 - 3 - 2 gives 4, not 8. It returns
    // at the first character that is no sign, which for a bracketed part is the closing bracket.
    double Sum()
    {
        double v = Product();
        for (;;) {
            if (Take('+'))
                v += Product();
            else if (Take('-'))
                v -= Product();
            else
                return v;
        }
    }
    // Runs from the left in the same way, so 12 / 3 * 2 gives 8. Its factors are whole powers,
    // which is what makes ^ bind tighter.
    double Product()
    {
        double v = Power();
        for (;;) {
            if (Take('*'))
                v *= Power();
            else if (Take('/'))
                v /= Power();
            else
                return v;
        }
    }
    // Repeated powers also go from the left: 2 ^ 3 ^ 2 is read as 8 ^ 2 = 64. The exponent is a
    // single operand, so in "(1 + i) ^ n - 1" the power ends at n and the 1 is subtracted
    // afterwards.
    double Power()
    {
        double v = Operand();
        while (Take('^')) v = std::pow(v, Operand());
        return v;
    }
    double Operand()
    {
        // Takes a minus that stands before an operand, as in "^ -n". Sum and Product look for
        // their signs between operands, so the two uses do not meet.
        if (Take('-')) return -Operand();
        if (Take('(')) {
            const double v = Sum();
            // A missing bracket is only noted; reading goes on and Value() turns the result into
            // NaN.
            if (!Take(')')) m_bad = true;
            return v;
        }
        Blanks();
        if (m_pos >= m_text.size()) {
            m_bad = true;
            // The 0 is a filler to let the callers return; m_bad already decides the outcome.
            return 0;
        }
        const char c = m_text[m_pos++];
        // Numbers are single digits. Of "12" the 1 is read and the 2 is left over, which ends in
        // NaN rather than in a wrong value.
        if (c >= '0' && c <= '9') return c - '0';
        // The letters are looked up under the core's own names for its quantities. Case matters: P
        // and S are amounts, i, h and n the rates and the period.
        for (const core::Quantity q : {core::Quantity::P, core::Quantity::S, core::Quantity::M,
                                       core::Quantity::U, core::Quantity::A, core::Quantity::i,
                                       core::Quantity::h, core::Quantity::n}) {
            if (core::QuantityName(q) == std::string_view(&c, 1)) return m_state.Value(q);
        }
        m_bad = true;
        return 0;
    }

    std::string_view m_text;
    const core::CalcState& m_state;
    std::size_t m_pos = 0;
    // Once set it is never cleared, so an error deep inside a bracket still reaches Value().
    bool m_bad = false;
};

// Takes the place of the window in a calculation and drops the texts, so the test reads its
// numbers from the CalcState and not from rounded or formatted output.
class StoredOnly : public core::CalcTarget {
public:
    void SetFieldText(core::ResultField, std::string_view) override {}
    void ReportNoValue(std::string_view) override { ++refusals; }
    void ReportNote(std::string_view) override {}
    int refusals = 0;
};

// The help shows the computation that is made: each formula line, read by the reader's
// rules over the stored values, gives the number that 計　算 stores (step 1 reading the
// value step 0 stored), for every case and a few inputs.
TEST(FormTexts, EachFormulaLineComputesTheValueTheCalculationStores)
{
    struct Inputs {
        float P, S, M, i, n, h;
    };
    // The rates i and h differ in each row, because the 等比 formulas divide by their difference.
    // The periods lie above 1: with n = 1 the 等差 divisor ((1 + i) ^ n - 1) / i - n would be 0. One
    // row has a fractional period and a negative h.
    constexpr Inputs kInputs[] = {
        {1000.0f, 2500.0f, 120.0f, 0.05f, 12.0f, 0.02f},
        {250.0f, 90.0f, 7.5f, 0.0125f, 36.5f, -0.03f},
        {3.0f, 40.0f, 0.6f, 0.2f, 2.0f, 0.35f},
    };
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto val : kVals) {
                for (const Inputs& in : kInputs) {
                    core::CalcState state;
                    state.Cat = cat, state.PayV = pay, state.Val = val;
                    state.P = in.P, state.S = in.S, state.i = in.i, state.n = in.n, state.h = in.h;
                    // One number serves as M, U and A, so the row fits each kind.
                    state.M = state.U = state.A = in.M;
                    // Copied before Calculate changes the state, as the first formula has to be
                    // read over the inputs.
                    core::CalcState storedSoFar = state;
                    StoredOnly target;
                    ASSERT_EQ(core::Calculate(state, core::Mode::ValueConversion, target),
                              core::CalcOutcome::Written);
                    for (int step = 0; step < 2; ++step) {
                        const std::string line =
                            SplitCrLf(Tables().FormText(step, val, pay, cat)).at(0);
                        SCOPED_TRACE(line + " at P " + std::to_string(in.P) + ", i " +
                                     std::to_string(in.i) + ", n " + std::to_string(in.n));
                        // The target letter picks the quantity; a letter other than P or S is
                        // taken as the periodic value of the kind. The assertion below then makes
                        // sure that its name is the letter shown.
                        const core::Quantity q =
                            line[0] == 'P' ? core::Quantity::P
                            : line[0] == 'S' ? core::Quantity::S
                                             : core::PeriodicQuantity(cat);
                        ASSERT_EQ(core::QuantityName(q), line.substr(0, 1));
                        // Position 4 is just behind "M = ". The temporary string lives to the end
                        // of this statement, hence long enough for the reader that views it.
                        const double read = FormulaReader(line.substr(4), storedSoFar).Value();
                        const double stored = state.Value(q);
                        // The tolerance is relative: a stored 1795.86 allows a difference of about
                        // 0.018.
                        EXPECT_NEAR(read, stored, 1e-5 * std::fabs(stored));
                        // Step 1 must read what step 0 stored. In the first row with base P, 等価
                        // and 期末, M becomes about 112.83, and S = M * ((1 + i) ^ n - 1) / i about
                        // 1795.86; the input M = 120 would give about 1910.
                        storedSoFar.Ref(q) = state.Value(q);
                    }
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
    // The literals above fix the wording, this ties it to the core's formula. For C = 1000, R =
    // 100 and i = 0.05 the 期末 line gives LOG(100 / 50) / LOG(1.05), about 14.2 periods.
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
    EXPECT_EQ(lines[0], "入力項目は、すべて数値とする。");
    EXPECT_EQ(lines[1], "期間は整数でなくてもＯＫ。");
    // The escape makes the wide space visible; an ordinary blank in its place would look much the
    // same and fail.
    EXPECT_EQ(lines[2], "\u3000また、算定対象となる当該期間単位(年／半年／月など)で指定する。");
    EXPECT_EQ(lines[3], "利率と変動率は、数値を直接入力する。(ex. 3% → 0.03)");
    EXPECT_EQ(lines[4], "計算結果は、最後(見えない部分)に指数部が付いている可能性あり。");
    EXPECT_EQ(lines[5], "変動率は、等比年価の一定変化率を指す。");
}

constexpr char kHelp1[] =
    "現在の１万円は１０年後も同じ１万円でしょうか。\r\n"
    "低金利で期待薄ですが、預金をすれば何がしかの利息がつきます。\r\n"
    "一方、物価も変動しますので、相対的な貨幣価値もまた変化します。\r\n"
    "\r\n"
    "このソフトは、この様な「現在の価値(現価)」や「将来の価値(終価)」、または、\r\n"
    "これらの価値を、「毎年または毎月などの固定周期に対応させた価値(年価)」に\r\n"
    "相互変換するものです。\r\n"
    "\r\n"
    "なお、詳細については、下の「解説ボタン」をクリックしてください。";

constexpr char kHelp2[] =
    "年価の種別はその形態により、次の３つに分類されます。\r\n"
    "\r\n"
    "①等価年価…毎回の価値が同じのもの(ex.月々１万円)\r\n"
    "\r\n"
    "②等差年価…毎回の価値が一定額変動するもの(ex.月々１千円づつ増加または減少)\r\n"
    "\r\n"
    "③等比年価…毎回の価値が一定率変動するもの(ex.月々５％づつ増加または減少)";

// Composed anew at every call, and the same text each time.
TEST(GeneralHelp, IsTheWholeTextAtEveryCall)
{
    // Several calls, so that a text which grew or changed from one call to the next would be
    // noticed.
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Help1Text(), kHelp1);
        EXPECT_EQ(Help2Text(), kHelp2);
    }
}

// --- The rate window's help ------------------------------------------------------------------

using core::KnownPair;
// The third axis of the rate cases: the two values given, from which the rate and the remaining
// value are found.
constexpr KnownPair kKnowns[] = {KnownPair::PM, KnownPair::PS, KnownPair::MS};

// Runs a check on each of the 18 rate cases, with a tag that names it.
template <class Check>
void ForEachRateCase(Check check)
{
    for (const auto cat : kCats) {
        for (const auto pay : kPays) {
            for (const auto known : kKnowns) {
                // The arguments go in the order of FuncTextR, known, pay, cat, and the tag lists
                // them in the same order.
                check(known, pay, cat,
                      std::to_string(static_cast<int>(known)) + "," +
                          std::to_string(static_cast<int>(pay)) + "," +
                          std::to_string(static_cast<int>(cat)));
            }
        }
    }
}

struct RateFuncCase {
    const char* name;
    KnownPair known;
    PayTiming pay;
    SeriesKind cat;
    // The description, the relation the rate is solved from, and the formula of the value still
    // missing; the last two include their legends.
    std::string_view func, relation, third;
};

void PrintTo(const RateFuncCase& c, std::ostream* os) { *os << c.name; }

class RateHelpTest : public testing::TestWithParam<RateFuncCase> {};

// The known pair is the first index, as Val is for FuncText.
TEST_P(RateHelpTest, DescribesTheCaseAndShowsItsTwoFormulas)
{
    const RateFuncCase& c = GetParam();
    EXPECT_EQ(Tables().FuncTextR(c.known, c.pay, c.cat), c.func);
    EXPECT_EQ(Tables().FormTextR(0, c.known, c.pay, c.cat), c.relation);
    EXPECT_EQ(Tables().FormTextR(1, c.known, c.pay, c.cat), c.third);
}

// The pair PS has a relation without a periodic value, S = P * (1 + i) ^ n, so the timing and kind
// show only in its third value. The legend of S for 等価 期首 ends in a blank here too.
INSTANTIATE_TEST_SUITE_P(
    Rate, RateHelpTest,
    testing::Values(
        RateFuncCase{"EquEndPM", KnownPair::PM, PayTiming::End, SeriesKind::Equ,
                     "現価(P)と毎期末払いの等価年価(M)から、利率(i)と終価(S)を求める。",
                     "P = M * (1 - (1 + i) ^ -n) / i\r\n＜ P = 現価, M = 年価, i = 利率, n = 期間 ＞",
                     "S = M * ((1 + i) ^ n - 1) / i\r\n＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞"},
        RateFuncCase{"EquBegMS", KnownPair::MS, PayTiming::Beg, SeriesKind::Equ,
                     "毎期首払いの等価年価(M)と終価(S)から、利率(i)と現価(P)を求める。",
                     "S = M * (((1 + i) ^ n - 1) * (1 + i)) / i\r\n＜ S = 終価, M = 年価, i = 利率, n = 期間 ＞ ",
                     "P = M * ((1 - (1 + i) ^ -n) * (1 + i)) / i\r\n＜ P = 現価, M = 年価, i = 利率, n = 期間 ＞"},
        RateFuncCase{"DefEndPS", KnownPair::PS, PayTiming::End, SeriesKind::Def,
                     "現価(P)と終価(S)から、利率(i)と毎期末払いの等差年価(U)を求める。",
                     "S = P * (1 + i) ^ n\r\n＜ S = 終価, P = 現価, i = 利率, n = 期間 ＞",
                     "U = P * (i * (1 + i) ^ n) / ((((1 + i) ^ n - 1) / i) - n)\r\n"
                     "＜ U = 年価, P = 現価, i = 利率, n = 期間 ＞"},
        RateFuncCase{"RatBegPM", KnownPair::PM, PayTiming::Beg, SeriesKind::Rat,
                     "現価(P)と毎期首払いの等比年価(A)から、利率(i)と終価(S)を求める。",
                     "P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) / (1 + i) - 1) * (1 + i) ^ n)\r\n"
                     "＜ P = 現価, A = 年価, i = 利率, h = 変動率, n = 期間 ＞",
                     "S = A * ((1 + h) ^ n - (1 + i) ^ n) / ((1 + h) / (1 + i) - 1)\r\n"
                     "＜ S = 終価, A = 年価, i = 利率, h = 変動率, n = 期間 ＞"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every rate case has its texts, the formula lines being the rows the core
// solves and evaluates, so that the help cannot drift from the numbers.
TEST(RateHelp, EveryCaseShowsTheCoresRows)
{
    std::set<std::string> funcs;
    ForEachRateCase([&](KnownPair known, PayTiming pay, SeriesKind cat, const std::string& tag) {
        const auto& func = Tables().FuncTextR(known, pay, cat);
        ExpectWellFormedLines(func, 0, "FuncTextR " + tag);
        EXPECT_NE(func.find("利率(i)"), std::string::npos) << tag;
        funcs.insert(func);
        // This takes the kind first and the pair last, the reverse of the help's order.
        const core::RateCase& rc = core::FindRateCase(cat, pay, known);
        for (int step = 0; step < 2; ++step) {
            const auto& form = Tables().FormTextR(step, known, pay, cat);
            ExpectWellFormedLines(form, 1, "FormTextR " + tag);
            EXPECT_EQ(SplitCrLf(form).at(0), step == 0 ? rc.relation : rc.third) << tag;
        }
    });
    // Equal descriptions would merge in the set, so 18 means that no two cases share one.
    EXPECT_EQ(funcs.size(), 18u);
}

// The notes of 等価 期末 現価と年価 in full: no kind's own lines.
TEST(RateHelp, NotesSayWhatTheRefusalsMean)
{
    const auto lines =
        SplitCrLf(Tables().CommTextR(KnownPair::PM, PayTiming::End, SeriesKind::Equ));
    const std::vector<std::string> expected{
        "入力項目は、すべて数値とする。",
        "期間は整数でなくてもＯＫ。",
        "　また、算定対象となる当該期間単位(年／半年／月など)で指定する。",
        "現価と終価には、負の値を入力できない。",
        "利率は、上の関係式を満たす -1 より大きい値として求め、小数で表示する。(ex. 0.03 = 3%)",
        "　利率は負の値にもなる。(ex. -0.02 = -2%)",
        "　初期値や反復計算の打ち切りによらず、その利率がただ一つであることを確かめて表示する。",
        "「利率が一つに定まりません。」は、関係式を満たす利率が二つ以上あるか、",
        "　どの利率でも満たされることを示す。(ex. 期間が 0 で現価と終価が等しいとき)",
        "　当てはまる利率が限られるときは、それらも示す。",
        "「計算できません。」は、関係式を満たす利率がないか、",
        "　利率が数値で表せる範囲にないことを示す。",
        "利率だけが求まり終価が数値で表せないときは、終価の欄を空にして知らせる。",
        "計算結果は、最後(見えない部分)に指数部が付いている可能性あり。",
    };
    // The loop indexes both lists by the same k, so a differing length has to stop the test first.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << k;
    // The value conversion notes stay as they were.
    EXPECT_EQ(SplitCrLf(Tables().CommText()).size(), 6u);
}

// Each case's notes carry the lines of its kind and pair, and only those.
TEST(RateHelp, NotesFollowTheKindAndThePair)
{
    // True if a single line holds the part; a phrase broken across two lines is not found.
    const auto has = [](const std::vector<std::string>& lines, std::string_view part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    const std::map<KnownPair, std::string> alone{
        {KnownPair::PM, "利率だけが求まり終価が数値で表せないときは、終価の欄を空にして知らせる。"},
        {KnownPair::PS, "利率だけが求まり年価が数値で表せないときは、年価の欄を空にして知らせる。"},
        {KnownPair::MS,
         "利率だけが求まり現価が数値で表せないときは、現価の欄を空にして知らせる。"}};
    ForEachRateCase([&](KnownPair known, PayTiming pay, SeriesKind cat, const std::string& tag) {
        const std::string& text = Tables().CommTextR(known, pay, cat);
        // The number of lines varies with the case, so the count is taken from the text itself,
        // and this call checks the pairing of CR and LF and both ends.
        ExpectWellFormedLines(text, CountCrLf(text), "CommTextR " + tag);
        const auto lines = SplitCrLf(text);
        const bool rat = cat == SeriesKind::Rat;
        // Comparing with the condition checks both directions: the line must be there for its kind
        // and absent for the others. The next three checks work the same way.
        EXPECT_EQ(has(lines, "変動率"), rat) << tag;
        EXPECT_EQ(has(lines, "(1 + h が負の)ときは、期間を整数とする。"), rat) << tag;
        EXPECT_EQ(has(lines, "0, U, 2U, …"), cat == SeriesKind::Def) << tag;
        EXPECT_EQ(has(lines, "年価種別にも支払時期にもよらない。"), known == KnownPair::PS)
            << tag;
        EXPECT_TRUE(has(lines, "現価と終価には、負の値を入力できない。")) << tag;
        EXPECT_TRUE(has(lines, "利率は負の値にもなる。")) << tag;
        // The value left blank is the one not in the known pair: S for PM, the periodic value for
        // PS, P for MS.
        EXPECT_TRUE(has(lines, alone.at(known))) << tag;
        EXPECT_FALSE(has(lines, "残る価値")) << tag;
        // The timing changes the formulas, not the notes.
        EXPECT_EQ(text, Tables().CommTextR(known, PayTiming::End, cat)) << tag;
    });
}

// Google Test runs suites whose names end in DeathTest before the others.
TEST(HelpTablesDeathTest, OutOfRangeCodeAborts)
{
    // In this style the child process starts the program anew and runs this test up to the dying
    // call, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& t = Tables();
    // Steps are 0 and 1, so 2 is the first value past the range. The calls below do the same with
    // a base value and a timing that the arrays above do not hold, one of them negative.
    EXPECT_DEATH(t.FormText(2, BaseValue::P, PayTiming::End, SeriesKind::Equ), "");
    EXPECT_DEATH(t.FuncText(static_cast<BaseValue>(3), PayTiming::End, SeriesKind::Equ), "");
    EXPECT_DEATH(t.FuncTextP(static_cast<PayTiming>(-1)), "");
}

}  // namespace
}  // namespace orvanta::help
