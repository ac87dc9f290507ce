#pragma once

#include <cstdint>
#include <string>

namespace orvanta::platform {

inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;
// Read rights only: the write rights are refused to a user who is not an administrator.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;
inline constexpr long kErrorMoreData = 234;

// The three registry calls of advapi32 with their meaning and results kept
// (0 for success, a system error code otherwise), plus the file test.
// Names and paths are UTF-8; an implementation converts them as its system needs.
class Registry {
public:
    using Key = std::uintptr_t;

    virtual ~Registry() = default;

    virtual long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                         std::uint32_t access, Key* key) = 0;
    // Fills at most *size bytes of data; a value that does not fit gives
    // kErrorMoreData. On success *type and *size describe what was delivered.
    virtual long QueryValue(Key key, const std::string& valueName, std::uint32_t* type,
                            unsigned char* data, std::uint32_t* size) = 0;
    virtual void CloseKey(Key key) = 0;

    // True when an ordinary file (not a folder) of that name exists.
    virtual bool FileExists(const std::string& path) = 0;

    // Text data as the registry delivers it (the system's ANSI code page on
    // Windows), turned into UTF-8.
    virtual std::string TextToUtf8(const std::string& systemText) { return systemText; }
};

}  // namespace orvanta::platform
