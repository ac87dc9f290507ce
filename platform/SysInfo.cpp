/*
 * Looks for the tool in two steps: a value that holds its full path, then, only when that one
 * could not be read, a value that holds a folder. GetKeyValue opens, queries and closes the key
 * for each step, and StartSysInfo branches on the status it returns. A path that was read is
 * final: if its start fails, the folder is not tried.
 */
#include "platform/SysInfo.h"

#include <algorithm>
#include <array>

namespace orvanta::platform {

KeyValue GetKeyValue(Registry& registry, std::uint32_t keyRoot, const std::string& keyName,
                     const std::string& valueName)
{
    Registry::Key key = 0;
    if (registry.OpenKey(keyRoot, keyName, 0, kKeyRead, &key) != kErrorSuccess) {
        return {KeyValueStatus::NotRead, std::nullopt};
    }

    std::array<unsigned char, kValueBufferSize> buffer{};
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t type = 0;
    const long queried = registry.QueryValue(key, valueName, &type, buffer.data(), &size);
    // Closed before the result is looked at, so that no return below leaks the key.
    registry.CloseKey(key);
    if (queried != kErrorSuccess) {
        return {KeyValueStatus::NotRead, std::nullopt};
    }
    // The buffer began as zeros, so a value of up to 1023 bytes leaves a NUL behind it. The string
    // built below from a bare pointer relies on that.
    if (std::find(buffer.begin(), buffer.end(), 0) == buffer.end()) {
        return {KeyValueStatus::Unterminated, std::nullopt};
    }

    if (type == kRegSz) {
        return {KeyValueStatus::Read,
                registry.TextToUtf8(std::string(reinterpret_cast<const char*>(buffer.data())))};
    }
    if (type == kRegDword) {
        // The lowest byte comes first: 2C 01 00 00 gives 300, and FF FF FF FF gives -1 through the
        // signed cast.
        const std::uint32_t bits = std::uint32_t{buffer[0]} | std::uint32_t{buffer[1]} << 8 |
                                   std::uint32_t{buffer[2]} << 16 | std::uint32_t{buffer[3]} << 24;
        return {KeyValueStatus::Read, std::to_string(static_cast<std::int32_t>(bits))};
    }
    return {KeyValueStatus::Read, std::nullopt};
}

bool StartSysInfo(Registry& registry, Launcher& launcher)
{
    // Both look-ups start from an empty text, so a value without text gives an empty one.
    const KeyValue path = GetKeyValue(registry, kHkeyLocalMachine, kMsinfoKey, kMsinfoPathValue);
    if (path.status == KeyValueStatus::Read) {
        // The value is the tool's own path: it is the program, never split at a blank.
        return launcher.Start(Command{path.text.value_or(std::string()), {}});
    }
    if (path.status == KeyValueStatus::Unterminated) {
        return false;  // an error, unlike a missing value, ends the look-up
    }

    const KeyValue folder = GetKeyValue(registry, kHkeyLocalMachine, kSharedToolsLocationKey,
                                        kSharedToolsLocationValue);
    if (folder.status != KeyValueStatus::Read) {
        return false;
    }
    // The file name brings its own backslash: C:\Tools gives C:\Tools\MSINFO32.EXE.
    const std::string tool = folder.text.value_or(std::string()) + kMsinfoFileName;
    if (!registry.FileExists(tool)) {
        return false;
    }
    return launcher.Start(Command{tool, {}});
}

}  // namespace orvanta::platform
