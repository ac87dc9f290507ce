/*
 * Answers each open and query with "not found", so GetKeyValue stops at NotRead and StartSysInfo
 * gives false without starting anything; only FileExists asks the system.
 */
#include "platform/posix/PosixRegistry.h"

#include "platform/Files.h"

namespace orvanta::platform {

long PosixRegistry::OpenKey(std::uint32_t, const std::string&, std::uint32_t, std::uint32_t, Key*)
{
    return kErrorFileNotFound;
}

long PosixRegistry::QueryValue(Key, const std::string&, std::uint32_t*, unsigned char*,
                               std::uint32_t*)
{
    return kErrorFileNotFound;
}

void PosixRegistry::CloseKey(Key) {}

bool PosixRegistry::FileExists(const std::string& path) { return IsFile(path); }

}  // namespace orvanta::platform
