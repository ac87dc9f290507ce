#include "platform/SysInfo.h"

#include <algorithm>
#include <array>
#include <exception>

namespace orvanta::platform {

bool GetKeyValue(Registry& registry, std::uint32_t& keyRoot, std::string& keyName,
                 std::string& subKeyRef, std::string& keyVal)
{
    Registry::Key key = 0;
    if (registry.OpenKey(keyRoot, keyName, 0, kKeyRead, &key) != kErrorSuccess) {
        keyVal.clear();
        return false;
    }

    std::array<unsigned char, kValueBufferSize> buffer{};
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t type = 0;
    if (registry.QueryValue(key, subKeyRef, &type, buffer.data(), &size) != kErrorSuccess) {
        keyVal.clear();
        registry.CloseKey(key);
        return false;
    }

    if (std::find(buffer.begin(), buffer.end(), 0) == buffer.end()) {
        registry.CloseKey(key);
        throw RegistryValueError("registry value " + subKeyRef + " fills the buffer without a NUL");
    }

    if (type == kRegSz) {
        keyVal = registry.TextToUtf8(std::string(reinterpret_cast<const char*>(buffer.data())));
    } else if (type == kRegDword) {
        const std::uint32_t bits = std::uint32_t{buffer[0]} | std::uint32_t{buffer[1]} << 8 |
                                   std::uint32_t{buffer[2]} << 16 | std::uint32_t{buffer[3]} << 24;
        keyVal = std::to_string(static_cast<std::int32_t>(bits));
    }
    registry.CloseKey(key);
    return true;
}

bool StartSysInfo(Registry& registry, Launcher& launcher)
{
    try {
        std::uint32_t root = kHkeyLocalMachine;
        std::string keyName = kMsinfoKey;
        std::string valueName = kMsinfoPathValue;
        std::string value;
        // The value is the tool's own path: it is the program, never split at a blank.
        if (GetKeyValue(registry, root, keyName, valueName, value)) {
            return launcher.Start(Command{value, {}});
        }

        keyName = kSharedToolsLocationKey;
        valueName = kSharedToolsLocationValue;
        if (!GetKeyValue(registry, root, keyName, valueName, value)) {
            return false;
        }
        const std::string tool = value + kMsinfoFileName;
        if (!registry.FileExists(tool)) {
            return false;
        }
        return launcher.Start(Command{tool, {}});
    } catch (const std::exception&) {
        // Whatever went wrong, the caller shows the one message.
        return false;
    }
}

}  // namespace orvanta::platform
