// The readme's worked cash-flow example is typed in; its table must read as the file it shows,
// and every number must be what 計　算 gives on that table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/cashflow/Definitions.h"
#include "core/cashflow/Evaluate.h"
#include "core/cashflow/Table.h"

namespace orvanta::core::cashflow {
namespace {

constexpr std::string_view kChapter = "12. キャッシュフローの計算例";

// The chapter's lines, from its heading to the next chapter's or the end.
std::vector<std::string> ChapterLines()
{
    std::ifstream in(ORVANTA_README, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    const auto start = text.find(std::string("\r\n") + std::string(kChapter));
    if (start == std::string::npos) return lines;
    std::size_t pos = start + 2;
    while (pos < text.size()) {
        const auto end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 2;
        // The next chapter: a number at the start of a line after the first.
        if (pos < text.size() && text[pos] >= '1' && text[pos] <= '9') break;
    }
    return lines;
}

// The indented lines after the one that is `heading` once trimmed, up to an empty line.
std::vector<std::string> BlockAfter(const std::vector<std::string>& lines, std::string_view heading)
{
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : lines) {
        const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (in) {
            if (trimmed.empty()) break;
            block.push_back(trimmed);
        } else if (trimmed == heading) {
            in = true;
        }
    }
    return block;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool HasLine(const std::vector<std::string>& lines, const std::vector<std::string>& words)
{
    for (const std::string& line : lines) {
        if (Words(line) == words) return true;
    }
    return false;
}

// The prose joined as it reads: a line break between Japanese words is no blank.
bool Mentions(const std::vector<std::string>& lines, const std::string& text)
{
    std::string joined;
    for (const std::string& line : lines) {
        joined += line.substr(std::min(line.find_first_not_of(' '), line.size()));
    }
    return joined.find(text) != std::string::npos;
}

Rates AllAt(std::string_view rate)
{
    const Decimal r = ReadRate(rate).value();
    return Rates{r, r, r};
}

TEST(ReadmeCashFlowExample, TableAndResultsAreWhatTheCoreGives)
{
    const std::vector<std::string> lines = ChapterLines();
    ASSERT_FALSE(lines.empty()) << "no chapter " << kChapter << " in " << ORVANTA_README;

    // The file as the chapter shows it.
    std::string csv = "金額,回数\r\n";
    for (const std::string& line : BlockAfter(lines, "金額,回数")) csv += line + "\r\n";
    const auto read = ReadTable(csv);
    ASSERT_TRUE(std::holds_alternative<std::vector<Row>>(read))
        << std::get<TableError>(read).Text();
    const std::vector<Row>& rows = std::get<std::vector<Row>>(read);
    ASSERT_EQ(rows.size(), 5u);

    // The window's table of the same rows: periods, amount, count.
    const std::vector<std::string> grid = BlockAfter(lines, "期       金額   回数");
    ASSERT_EQ(grid.size(), rows.size());
    int first = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(Words(grid[k]), (std::vector<std::string>{PeriodsText(first, rows[k].count),
                                                            DecimalToText(rows[k].amount),
                                                            std::to_string(rows[k].count)}))
            << grid[k];
        first += rows[k].count;
    }

    ASSERT_TRUE(Mentions(lines, "いずれも 0.1 として"));
    const Results at10 = Evaluate(rows, AllAt("0.1"));
    ASSERT_EQ(at10.irr.size(), 2u) << "the example is about two rates of return";
    const auto caption = [](Result r) { return std::string(FindDefinition(r).caption); };
    const std::vector<std::vector<std::string>> shown = {
        {caption(Result::Npv), at10.npv},
        {caption(Result::Nav), at10.nav},
        {caption(Result::Nfv), at10.nfv},
        {caption(Result::Irr), at10.irr[0].text},
        {at10.irr[1].text},
        {caption(Result::Mirr), at10.mirr},
        {caption(Result::Payback), at10.payback},
        {caption(Result::DiscPayback), at10.discPayback},
        {caption(Result::Pi), at10.pi},
    };
    for (const auto& words : shown) EXPECT_TRUE(HasLine(lines, words)) << words.back();

    // The prose: the range where NPV is positive, and the rate where it is negative.
    EXPECT_TRUE(Mentions(lines, "利率が " + at10.irr[0].text + " と" + at10.irr[1].text + " の間"));
    EXPECT_NE(at10.npv.front(), '-');
    ASSERT_TRUE(Mentions(lines, "i = 0.3 では"));
    const Results at30 = Evaluate(rows, AllAt("0.3"));
    EXPECT_EQ(at30.npv.front(), '-');
    EXPECT_TRUE(Mentions(lines, "正味現価は " + at30.npv + " と負")) << at30.npv;
}

}  // namespace
}  // namespace orvanta::core::cashflow
