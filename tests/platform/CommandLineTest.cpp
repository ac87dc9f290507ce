/*
 * Checks the Windows command line by a round trip. WindowsCommandLine turns a Command into one
 * string, and two small parsers take it apart again: ParseProgram reads the quoted program and
 * hands the remainder to ParseArguments. The parsers follow the rules of the reading side, so the
 * test passes if a started program would see just what was given. A separate table pins the exact
 * text that QuoteWindowsArgument returns, including which arguments stay bare.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

// The C runtime's rules for the arguments after argv[0]: blanks and tabs
// separate; 2n backslashes before a quote give n and the quote toggles quoting,
// 2n+1 give n and a literal quote; "" inside quotes is a literal quote;
// backslashes elsewhere are literal.
std::vector<std::string> ParseArguments(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        // Tested after the blanks are skipped, so trailing blanks add no argument, while a bare
        // pair of quotes still reaches push_back and gives an empty one.
        if (i == line.size()) {
            return args;
        }
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            // Backslashes are counted before they are added, because their meaning depends on what
            // follows. Three and a quote give 3 / 2 = 1 backslash, and the odd one makes the quote
            // literal.
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.append(backslashes, '\\');
                // The run of backslashes may have stopped at a blank or at the end of the line, so
                // the condition is tested again before a character is taken.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    arg += line[i++];
                }
            }
        }
        args.push_back(arg);
    }
}

// argv[0] ends at the closing quote; there are no escapes in it.
std::string ParseProgram(const std::string& line, std::string* rest)
{
    // On failure the result is empty and *rest is left alone, so a program that was not quoted
    // shows up as a mismatch in the test.
    if (line.empty() || line[0] != '"') {
        return {};
    }
    const std::size_t end = line.find('"', 1);
    if (end == std::string::npos) {
        return {};
    }
    *rest = line.substr(end + 1);
    // The text starts at index 1 and end is the index of the closing quote: for "ab" end is 3 and
    // 3 - 1 = 2 characters are taken.
    return line.substr(1, end - 1);
}

TEST(WindowsCommandLine, ArgumentsSurviveTheRuntimesParser)
{
    const std::vector<std::string> args = {
        "plain",
        "",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\\",
        "C:\\dir\\",
        "C:\\Program Files\\",
        "a\\\"b",
        "a\\\\\"b c",
        "back\\\\slash",
        "trailing \\\\\\",
        "  leading and trailing  ",
        "new\nline",
        "日本語 テキスト",
        "https://www.example.com/doc/orvanta.pdf",
    };
    for (const std::string& arg : args) {
        SCOPED_TRACE(arg);
        // Neighbours on both sides show when an argument is split or swallows the next one.
        const Command command{"C:\\Program Files\\Orvanta Test\\tool.exe", {"first", arg, "last"}};
        std::string rest;
        const std::string line = WindowsCommandLine(command);
        // Must come before ParseArguments, since this call fills rest.
        EXPECT_EQ(ParseProgram(line, &rest), command.program);
        EXPECT_EQ(ParseArguments(rest), command.args);
    }
}

struct QuoteCase {
    // Becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
    const char* name;
    std::string arg;
    std::string quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuoteWindowsArgumentTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteWindowsArgumentTest, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(QuoteWindowsArgument(GetParam().arg), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, QuoteWindowsArgumentTest,
    testing::Values(QuoteCase{"PlainStaysBare", "orvanta.txt", "orvanta.txt"},
                    QuoteCase{"AddressStaysBare", "https://www.example.com/orvanta.pdf",
                              "https://www.example.com/orvanta.pdf"},
                    QuoteCase{"BackslashesWithoutQuoteStayBare", "C:\\dir\\", "C:\\dir\\"},
                    QuoteCase{"EmptyBecomesTwoQuotes", "", "\"\""},
                    QuoteCase{"BlankIsQuoted", "two words", "\"two words\""},
                    QuoteCase{"TrailingBackslashDoubledBeforeClosingQuote", "C:\\Program Files\\",
                              "\"C:\\Program Files\\\\\""},
                    QuoteCase{"QuoteEscaped", "say \"hi\"", "\"say \\\"hi\\\"\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return info.param.name; });

TEST(WindowsCommandLine, ProgramAloneIsQuotedWithoutTrailingBlank)
{
    EXPECT_EQ(WindowsCommandLine(Command{"C:\\Program Files\\x\\msinfo32.exe", {}}),
              "\"C:\\Program Files\\x\\msinfo32.exe\"");
}

}  // namespace
}  // namespace orvanta::platform
