#include "platform/Files.h"

#include <filesystem>
#include <system_error>

namespace orvanta::platform {

bool IsFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// Qt's own translations folder is the system's one.
std::vector<std::string> PackagedTranslationFolders() { return {}; }

// Every byte outside the unreserved characters and the slash is escaped, so
// that blanks, '#', '%' and UTF-8 names reach the desktop's handler intact.
std::string FileAddress(const std::string& path)
{
    if (path.empty() || path.front() != '/') return {};
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0xF];
        }
    }
    return address;
}

}  // namespace orvanta::platform
