#pragma once

#include "platform/Registry.h"

namespace orvanta::platform {

// advapi32's RegOpenKeyExA, RegQueryValueExA and RegCloseKey, linked directly
// (advapi32 is part of every Windows); names go in and text comes out in the
// ANSI code page.
class WinRegistry final : public Registry {
public:
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key* key) override;
    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override;
    void CloseKey(Key key) override;
    bool FileExists(const std::string& path) override;
    std::string TextToUtf8(const std::string& systemText) override;
};

}  // namespace orvanta::platform
