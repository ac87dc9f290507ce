#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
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

// A value that filled the whole buffer without a NUL: not a result the caller
// may use, and not a plain "missing" either.
class RegistryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads value subKeyRef of key keyName under keyRoot into keyVal: REG_SZ as its
// text before the first NUL, REG_DWORD as a signed decimal number; any other type
// leaves keyVal as it was. A missing key, a refused open or a missing or too long
// value give false and an empty keyVal. Throws RegistryValueError (after closing
// the key) when the value holds no NUL within the buffer.
bool GetKeyValue(Registry& registry, std::uint32_t& keyRoot, std::string& keyName,
                 std::string& subKeyRef, std::string& keyVal);

// Finds the system-information tool through the registry and starts it.
// True when it was started; false means the caller shows kSysInfoUnavailable.
bool StartSysInfo(Registry& registry, Launcher& launcher);

}  // namespace orvanta::platform
