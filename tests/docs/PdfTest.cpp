// Reads the generated explanation document back with the poppler tools: the program's own
// texts must come out as whole lines, its examples must be what the core computes, and the
// document must stand on its own (embedded fonts, vector diagram, numbered pages).

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BuildInfo.h"
#include "CrLfLines.h"
#include "core/CalcState.h"
#include "core/Calculate.h"
#include "core/cashflow/Definitions.h"
#include "core/cashflow/Evaluate.h"
#include "docs/WorkedExamples.h"
#include "help/HelpTexts.h"

namespace orvanta::doc {
namespace {

using core::BaseValue;
using core::PayTiming;
using core::ResultField;
using core::SeriesKind;

std::string RunTool(const char* program, const QStringList& args)
{
    QProcess process;
    process.start(QString::fromUtf8(program), args);
    const bool finished = process.waitForFinished(-1);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Blanks as the eye sees them: a run of ASCII blanks, U+00A0 or U+3000 is one blank, and a
// line has none at either end. Leading and doubled blanks cannot be told from the page.
std::string Normalise(std::string_view line)
{
    std::string out;
    bool pendingBlank = false;
    for (std::size_t k = 0; k < line.size();) {
        std::size_t width = 0;
        if (std::isspace(static_cast<unsigned char>(line[k]))) {
            width = 1;
        } else if (line.substr(k, 2) == "\xC2\xA0") {
            width = 2;
        } else if (line.substr(k, 3) == "\xE3\x80\x80") {
            width = 3;
        }
        if (width > 0) {
            pendingBlank = !out.empty();
            k += width;
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += line[k++];
    }
    return out;
}

const std::vector<std::string>& PdfLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> result;
        const std::string text =
            RunTool(ORVANTA_PDFTOTEXT, {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                        QStringLiteral(ORVANTA_PDF), QStringLiteral("-")});
        for (const std::string& line : SplitLines(text)) result.push_back(Normalise(line));
        return result;
    }();
    return lines;
}

bool HasLine(const std::string& wanted)
{
    const auto& lines = PdfLines();
    return std::find(lines.begin(), lines.end(), Normalise(wanted)) != lines.end();
}

bool HasText(const std::string& wanted)
{
    const std::string normalised = Normalise(wanted);
    return std::any_of(PdfLines().begin(), PdfLines().end(), [&](const std::string& line) {
        return line.find(normalised) != std::string::npos;
    });
}

// Whether the lines follow one another, empty lines aside: the cells of a table row, which the
// text layer gives a line each.
bool HasLines(const std::vector<std::string>& wanted)
{
    std::vector<std::string> lines;
    for (const std::string& line : PdfLines()) {
        if (!line.empty()) lines.push_back(line);
    }
    std::vector<std::string> normalised;
    for (const std::string& w : wanted) normalised.push_back(Normalise(w));
    return std::search(lines.begin(), lines.end(), normalised.begin(), normalised.end()) !=
           lines.end();
}

// Whether the prose says it, where the page may break its lines: blanks aside, as a break
// between Japanese words is none.
bool InProse(const std::string& wanted)
{
    const auto bare = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    std::string joined;
    for (const std::string& line : PdfLines()) joined += bare(line);
    return joined.find(bare(Normalise(wanted))) != std::string::npos;
}

// --- The program's texts ------------------------------------------------------------------------

struct ProgramLine {
    std::string name;
    std::string text;
};

void PrintTo(const ProgramLine& line, std::ostream* os) { *os << line.text; }

std::vector<ProgramLine> ProgramLines()
{
    static const char* const kCatNames[] = {"Equ", "Def", "Rat"};
    static const char* const kPayNames[] = {"End", "Beg"};
    static const char* const kValNames[] = {"P", "M", "S"};
    const help::HelpTables tables;
    std::vector<ProgramLine> lines;
    const auto add = [&](std::string name, const std::string& text) {
        const auto parts = test::SplitCrLf(text);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (Normalise(parts[k]).empty()) continue;  // the empty lines between paragraphs
            lines.push_back(
                {parts.size() > 1 ? name + "_line" + std::to_string(k + 1) : name, parts[k]});
        }
    };
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 2; ++p) {
            for (int v = 0; v < 3; ++v) {
                const auto cat = static_cast<SeriesKind>(c);
                const auto pay = static_cast<PayTiming>(p);
                const auto val = static_cast<BaseValue>(v);
                const std::string id =
                    std::string(kCatNames[c]) + "_" + kPayNames[p] + "_" + kValNames[v];
                add("FuncText_" + id, tables.FuncText(val, pay, cat));
                for (int step = 0; step < 2; ++step) {
                    add("FormText_" + id + "_step" + std::to_string(step),
                        tables.FormText(step, val, pay, cat));
                }
            }
        }
    }
    for (int p = 0; p < 2; ++p) {
        const auto pay = static_cast<PayTiming>(p);
        add(std::string("FuncTextP_") + kPayNames[p], tables.FuncTextP(pay));
        add(std::string("FormTextP_") + kPayNames[p], tables.FormTextP(pay));
    }
    add("CommText", tables.CommText());
    // The rate chapter shows the 等価 期末 cards and the rate window's notes.
    static const char* const kKnownNames[] = {"PM", "PS", "MS"};
    for (int k = 0; k < 3; ++k) {
        const auto known = static_cast<core::KnownPair>(k);
        const std::string id = std::string("Equ_End_") + kKnownNames[k];
        add("FuncTextR_" + id, tables.FuncTextR(known, PayTiming::End, SeriesKind::Equ));
        for (int step = 0; step < 2; ++step) {
            add("FormTextR_" + id + "_step" + std::to_string(step),
                tables.FormTextR(step, known, PayTiming::End, SeriesKind::Equ));
        }
    }
    add("CommTextR", tables.CommTextR(core::KnownPair::PM, PayTiming::End, SeriesKind::Equ));
    add("Help1Text", help::Help1Text());
    add("Help2Text", help::Help2Text());
    return lines;
}

class ProgramTextTest : public ::testing::TestWithParam<ProgramLine> {};

// A line that is cut, wrapped or retyped does not match: the help texts and formulas must
// read in the document exactly as the help windows show them.
TEST_P(ProgramTextTest, AppearsAsAWholeLine)
{
    EXPECT_TRUE(HasLine(GetParam().text)) << "missing line: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(HelpTables, ProgramTextTest, ::testing::ValuesIn(ProgramLines()),
                         [](const auto& info) { return info.param.name; });

// --- The worked examples ------------------------------------------------------------------------

class WorkedExampleTest : public ::testing::TestWithParam<std::size_t> {};

std::string FieldName(const WorkedExample& e, ResultField field)
{
    switch (field) {
        case ResultField::ValueP:
        case ResultField::RateP: return "P";
        case ResultField::ValueS:
        case ResultField::RateS: return "S";
        case ResultField::PeriodN: return "n";
        case ResultField::RateI: return "i";
        case ResultField::ValueM:
        case ResultField::RateM:
            return e.state.Cat == SeriesKind::Equ   ? "M"
                   : e.state.Cat == SeriesKind::Def ? "U"
                                                    : "A";
    }
    return "?";
}

// The document's results are those of the core, not numbers typed into the text.
TEST_P(WorkedExampleTest, ShowsWhatTheCoreComputes)
{
    const WorkedExample& example = kWorkedExamples.at(GetParam());
    const ExampleResult result = RunExample(example);
    ASSERT_EQ(result.outcome, core::CalcOutcome::Written);
    for (const auto& [field, text] : result.texts) {
        const std::string shown = FieldName(example, field) + " = " + text;
        EXPECT_TRUE(HasText(shown)) << "missing result: " << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExampleTest,
                         ::testing::Range<std::size_t>(0, kWorkedExamples.size()));

// The rate examples too: the rate and the third value as the rate window shows them.
TEST(RateExampleTest, ShowsWhatTheCoreComputes)
{
    const std::pair<int, const char*> kThird[] = {{0, "M"}, {1, "S"}};
    for (const auto& [k, third] : kThird) {
        const ExampleResult result = RunRateExample(k);
        ASSERT_EQ(result.outcome, core::CalcOutcome::Written);
        const std::string rate = "i = " + result.texts.at(ResultField::RateI);
        const std::string value = std::string(third) + " = " +
                                  result.texts.at(k == 0 ? ResultField::RateM : ResultField::RateS);
        EXPECT_TRUE(HasText(rate)) << "missing result: " << rate;
        EXPECT_TRUE(HasText(value)) << "missing result: " << value;
    }
}

// The cash-flow chapter: its table and file are those of the plant's rows, and its results
// are what 計　算 gives on them, each rate of return on a line of its own.
TEST(CashFlowExampleTest, ShowsWhatTheCoreComputes)
{
    using namespace core::cashflow;
    const PlantExample plant;
    const std::vector<Row> rows = plant.Rows();
    const Results at = Evaluate(rows, AllRatesAt(plant.rate));
    ASSERT_EQ(at.irr.size(), 2u) << "the example is about two rates of return";
    const auto caption = [](Result r) { return std::string(FindDefinition(r).caption); };
    const std::vector<std::vector<std::string>> shown = {
        {caption(Result::Npv), at.npv},
        {caption(Result::Nav), at.nav},
        {caption(Result::Nfv), at.nfv},
        {caption(Result::Irr), at.irr[0].text, at.irr[1].text},
        {caption(Result::Mirr), at.mirr},
        {caption(Result::Payback), at.payback},
        {caption(Result::DiscPayback), at.discPayback},
        {caption(Result::Pi), at.pi},
    };
    for (const auto& cells : shown) EXPECT_TRUE(HasLines(cells)) << "missing row: " << cells[0];

    int first = 0;
    for (const Row& row : rows) {
        const std::vector<std::string> cells = {PeriodsText(first, row.count),
                                                DecimalToText(row.amount),
                                                std::to_string(row.count)};
        EXPECT_TRUE(HasLines(cells)) << "missing table row: " << cells[0];
        first += row.count;
    }
    // The file as 保存 writes it, line by line after its BOM.
    std::vector<std::string> file = test::SplitCrLf(WriteTable(rows).substr(3));
    if (!file.empty() && file.back().empty()) file.pop_back();
    EXPECT_TRUE(HasLines(file)) << "the file's lines are not in the document";

    const Results other = Evaluate(rows, AllRatesAt(plant.otherRate));
    EXPECT_TRUE(InProse("利率が " + at.irr[0].text + " と " + at.irr[1].text + " の間で正"));
    EXPECT_TRUE(InProse("i = " + std::string(plant.otherRate) + " では正味現価は " + other.npv +
                        " と負"))
        << other.npv;
}

// --- The document as a file ---------------------------------------------------------------------

// Every font must travel with the document: a reader without the Japanese fonts still sees it.
TEST(PdfFileTest, EveryFontIsEmbedded)
{
    const auto lines = SplitLines(RunTool(ORVANTA_PDFFONTS, {QStringLiteral(ORVANTA_PDF)}));
    ASSERT_GT(lines.size(), 2u) << "no fonts listed";
    for (std::size_t k = 2; k < lines.size(); ++k) {
        std::istringstream in(lines[k]);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        // name, type (one or more words), encoding, emb, sub, uni, object number, generation
        ASSERT_GE(fields.size(), 7u) << lines[k];
        EXPECT_EQ(fields[fields.size() - 5], "yes") << "not embedded: " << lines[k];
    }
}

// The concept diagram is drawn, not pasted: the document holds no bitmap at all.
TEST(PdfFileTest, HoldsNoBitmap)
{
    const auto lines = SplitLines(
        RunTool(ORVANTA_PDFIMAGES, {QStringLiteral("-list"), QStringLiteral(ORVANTA_PDF)}));
    EXPECT_LE(lines.size(), 2u) << "first image: " << (lines.size() > 2 ? lines[2] : "");
}

int PageCount()
{
    for (const std::string& line :
         SplitLines(RunTool(ORVANTA_PDFINFO, {QStringLiteral(ORVANTA_PDF)}))) {
        if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    }
    return 0;
}

TEST(PdfFileTest, NamesTheProgramAndVersion)
{
    const std::string version = std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const auto lines = SplitLines(RunTool(ORVANTA_PDFINFO, {QStringLiteral(ORVANTA_PDF)}));
    const auto value = [&](const std::string& key) {
        for (const std::string& line : lines) {
            if (line.rfind(key + ":", 0) == 0) return Normalise(line.substr(key.size() + 1));
        }
        return std::string();
    };
    EXPECT_EQ(value("Creator"), std::string(kAppTitle) + " " + version);
    EXPECT_EQ(value("Title").rfind(kAppTitle, 0), 0u) << value("Title");
    EXPECT_TRUE(HasText("バージョン " + version));
}

// The text of one page; byPlace: its lines from the top of the page down, as they stand.
std::vector<std::string> PageLines(int page, bool byPlace)
{
    const QString number = QString::number(page);
    QStringList args = {QStringLiteral("-f"),   number,
                        QStringLiteral("-l"),   number,
                        QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (byPlace) args << QStringLiteral("-layout");
    args << QStringLiteral(ORVANTA_PDF) << QStringLiteral("-");
    return SplitLines(RunTool(ORVANTA_PDFTOTEXT, args));
}

// Each page carries its own number out of the total in the footer.
TEST(PdfFileTest, NumbersEveryPage)
{
    const int pages = PageCount();
    ASSERT_GT(pages, 1);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const auto lines = PageLines(page, false);
        const std::string footer = std::to_string(page) + " / " + std::to_string(pages);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return Normalise(l) == footer; }));
    }
}

// A paragraph that a page end cuts is in the text once, not on both pages: the last lines
// above each page break and the first lines below it have none in common. Repeats further
// apart are the document's own (the legends of neighbouring formula cards).
TEST(PdfFileTest, NoLineRepeatsAtAPageBreak)
{
    constexpr std::size_t kAround = 3;
    const int pages = PageCount();
    ASSERT_GT(pages, 1);
    // The text area's lines, without the running head (from page 2) and the foot.
    const auto bodyLines = [&](int page) {
        std::vector<std::string> lines;
        for (const std::string& line : PageLines(page, true)) {
            if (!Normalise(line).empty()) lines.push_back(Normalise(line));
        }
        // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
        std::string foot = " ";
        foot += std::to_string(page) + " / " + std::to_string(pages);
        EXPECT_TRUE(!lines.empty() && lines.back().ends_with(foot)) << "page " << page;
        if (!lines.empty()) lines.pop_back();
        if (page > 1 && !lines.empty()) lines.erase(lines.begin());
        return lines;
    };
    std::vector<std::string> above = bodyLines(1);
    for (int page = 2; page <= pages; ++page) {
        const std::vector<std::string> below = bodyLines(page);
        ASSERT_GE(above.size(), kAround);
        ASSERT_GE(below.size(), kAround);
        for (std::size_t k = above.size() - kAround; k < above.size(); ++k) {
            EXPECT_EQ(std::find(below.begin(), below.begin() + kAround, above[k]),
                      below.begin() + kAround)
                << "pages " << page - 1 << " and " << page << " both hold: " << above[k];
        }
        above = below;
    }
}

}  // namespace
}  // namespace orvanta::doc
