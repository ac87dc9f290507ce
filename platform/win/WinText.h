#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// Conversions between the program's UTF-8, the UTF-16 of the W functions and the
// ANSI code page of the A functions. Nothing when the text cannot be converted.
std::optional<std::wstring> Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
std::optional<std::string> Utf8ToAnsi(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
// The bytes of a given code page in UTF-16; nothing for bytes invalid in it.
std::optional<std::wstring> CodePageToWide(unsigned codePage, std::string_view text);

}  // namespace orvanta::platform
