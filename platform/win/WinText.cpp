/*
 * Converts text between UTF-8, the ANSI code page, a chosen code page and UTF-16 through two
 * helpers, one for each direction. UTF-16 is the middle step, so Utf8ToAnsi and AnsiToUtf8 use
 * both directions in turn. The helpers report a failure as an empty optional, which WideToUtf8 and
 * AnsiToUtf8 turn into a fallback text.
 */
#include "platform/win/WinText.h"

#include <windows.h>

namespace orvanta::platform {
namespace {

std::optional<std::wstring> ToWide(unsigned codePage, unsigned long flags, std::string_view text)
{
    // The Windows call fails on a length of zero, so an empty text would otherwise count as a
    // failed conversion.
    if (text.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    // The first call only measured; another count now means that the buffer was not filled as
    // sized.
    if (MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength) !=
        wideLength) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> FromWide(unsigned codePage, unsigned long flags, std::wstring_view text)
{
    if (text.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    const int narrowLength =
        WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) {
        return std::nullopt;
    }
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), length, narrow.data(), narrowLength,
                            nullptr, nullptr) != narrowLength) {
        return std::nullopt;
    }
    return narrow;
}

}  // namespace

std::optional<std::wstring> Utf8ToWide(std::string_view text)
{
    return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text);
}

std::string WideToUtf8(std::wstring_view text)
{
    // A failure ends as an empty text, which a caller cannot tell from an empty input.
    return FromWide(CP_UTF8, 0, text).value_or(std::string());
}

std::optional<std::string> Utf8ToAnsi(std::string_view text)
{
    const std::optional<std::wstring> wide = Utf8ToWide(text);
    if (!wide) {
        return std::nullopt;
    }
    // No flags: a character the ANSI code page lacks becomes a substitute instead of a failure.
    return FromWide(CP_ACP, 0, *wide);
}

std::string AnsiToUtf8(std::string_view text)
{
    const std::optional<std::wstring> wide = ToWide(CP_ACP, 0, text);
    // The ANSI bytes as they are beat an empty text that would hide the value.
    return wide ? WideToUtf8(*wide) : std::string(text);
}

std::optional<std::wstring> CodePageToWide(unsigned codePage, std::string_view text)
{
    return ToWide(codePage, MB_ERR_INVALID_CHARS, text);
}

}  // namespace orvanta::platform
