/*
 * Builds the single string that Windows takes in place of an argument list: the program in plain
 * quotes, then a blank and the escaped form of each argument.
 */
#include "platform/CommandLine.h"

#include <cstddef>

namespace orvanta::platform {

std::string QuoteWindowsArgument(std::string_view arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(arg);
    }
    // Backslashes are literal except before a quote, so only those runs double.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One backslash before a quote becomes 1 * 2 + 1 = 3: two stand for the backslash, the
            // third escapes the quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so a trailing run doubles too, or it would escape that quote.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string WindowsCommandLine(const Command& command)
{
    std::string line = "\"" + command.program + "\"";
    for (const std::string& arg : command.args) {
        line += ' ';
        line += QuoteWindowsArgument(arg);
    }
    return line;
}

}  // namespace orvanta::platform
