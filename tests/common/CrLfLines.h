#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::test {

// The lines of a text that separates them with CR LF, as the help texts do; a
// text without one is one line, and an empty text one empty line.
inline std::vector<std::string> SplitCrLf(const std::string& text)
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

}  // namespace orvanta::test
