#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Launcher.h"
#include "platform/Registry.h"

namespace orvanta::platform {

// The message the caller shows (OK only, no icon, the application title)
// whenever StartSysInfo gives false.
inline constexpr char kSysInfoUnavailable[] = "現時点ではｼｽﾃﾑ情報を使用できません";

inline constexpr char kMsinfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kMsinfoPathValue[] = "PATH";
inline constexpr char kSharedToolsLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSharedToolsLocationValue[] = "MSINFO";
inline constexpr char kMsinfoFileName[] = "\\MSINFO32.EXE";

inline constexpr std::size_t kValueBufferSize = 1024;

enum class KeyValueStatus {
    Read,
    // A missing key, a refused open, or a missing or too long value.
    NotRead,
    // The value fills the whole buffer without a NUL: not a result the caller may
    // use, and not a plain "missing" either.
    Unterminated,
};

struct KeyValue {
    KeyValueStatus status = KeyValueStatus::NotRead;
    // A read REG_SZ gives its text before the first NUL, a REG_DWORD its value as a
    // signed decimal number; a value of any other type is read but gives no text.
    std::optional<std::string> text;
};

// Reads value valueName of key keyName under keyRoot, with read rights only, into
// a zeroed buffer of kValueBufferSize bytes. The key is closed whenever it was opened.
KeyValue GetKeyValue(Registry& registry, std::uint32_t keyRoot, const std::string& keyName,
                     const std::string& valueName);

// Finds the system-information tool through the registry and starts it.
// True when it was started; false means the caller shows kSysInfoUnavailable.
bool StartSysInfo(Registry& registry, Launcher& launcher);

}  // namespace orvanta::platform
