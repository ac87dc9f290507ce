#pragma once

#include "platform/Registry.h"

namespace orvanta::platform {

// No registry here: every key is missing. The file test is real.
class PosixRegistry final : public Registry {
public:
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key* key) override;
    long QueryValue(Key key, const std::string& valueName, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) override;
    void CloseKey(Key key) override;
    bool FileExists(const std::string& path) override;
};

}  // namespace orvanta::platform
