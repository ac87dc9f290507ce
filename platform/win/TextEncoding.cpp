#include "platform/TextEncoding.h"

#include "platform/win/WinText.h"

namespace orvanta::platform {

std::optional<std::string> Cp932ToUtf8(std::string_view bytes)
{
    // Code page 932 whatever the system's ANSI code page is, so that a Japanese spreadsheet's
    // file reads the same on every Windows.
    constexpr unsigned kCp932 = 932;
    const std::optional<std::wstring> wide = CodePageToWide(kCp932, bytes);
    if (!wide) {
        return std::nullopt;
    }
    return WideToUtf8(*wide);
}

}  // namespace orvanta::platform
