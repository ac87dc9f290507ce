#include "platform/TextEncoding.h"

#include <cstddef>

namespace orvanta::platform {

bool IsUtf8(std::string_view bytes)
{
    // The well-formed sequences by their lead byte: how many continuation bytes follow, and
    // the range the first of them must lie in (the later ones are 80–BF).
    struct Lead {
        unsigned char low, high;
        int continuations;
        unsigned char firstLow, firstHigh;
    };
    static constexpr Lead kLeads[] = {
        {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
        {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
        {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        if (byte < 0x80) {
            continue;
        }
        const Lead* lead = nullptr;
        for (const Lead& candidate : kLeads) {
            if (byte >= candidate.low && byte <= candidate.high) {
                lead = &candidate;
            }
        }
        if (lead == nullptr || bytes.size() - i < static_cast<std::size_t>(lead->continuations)) {
            return false;
        }
        for (int k = 0; k < lead->continuations; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i++]);
            const unsigned char low = k == 0 ? lead->firstLow : 0x80;
            const unsigned char high = k == 0 ? lead->firstHigh : 0xBF;
            if (next < low || next > high) {
                return false;
            }
        }
    }
    return true;
}

std::optional<std::string> FileTextToUtf8(std::string_view bytes)
{
    // CP932 text is never valid UTF-8 once it holds a Japanese character, and pure ASCII is
    // the same in both.
    if (IsUtf8(bytes)) {
        return std::string(bytes);
    }
    return Cp932ToUtf8(bytes);
}

}  // namespace orvanta::platform
