#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// A text file's bytes in the program's UTF-8: as they are when they are valid UTF-8 (a BOM
// kept), otherwise decoded from CP932, the code page in which a Japanese spreadsheet saves
// CSV. Nothing when they are neither.
std::optional<std::string> FileTextToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF).
bool IsUtf8(std::string_view bytes);

// CP932 in UTF-8, by the system's own converter; nothing for bytes that are not CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

}  // namespace orvanta::platform
