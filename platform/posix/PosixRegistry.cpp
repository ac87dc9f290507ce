#include "platform/posix/PosixRegistry.h"

#include <filesystem>
#include <system_error>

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

bool PosixRegistry::FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace orvanta::platform
