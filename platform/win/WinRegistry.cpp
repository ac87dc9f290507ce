/*
 * Passes the registry calls on to advapi32 and hands its result codes back unchanged. Names are
 * converted to ANSI first, and one that is not valid UTF-8 gives an error code without the call
 * being made. Key carries the HKEY as an integer: OpenKey stores it, QueryValue and CloseKey turn
 * it back.
 */
#include "platform/win/WinRegistry.h"

#include <windows.h>

#include <optional>

#include "platform/Files.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {
namespace {

// The predefined roots are 32-bit codes sign-extended into a handle, as
// HKEY_LOCAL_MACHINE itself is defined.
HKEY RootHandle(std::uint32_t root)
{
    // The cast through the signed LONG does the extension: in a 64-bit program 0x80000002 becomes
    // 0xFFFFFFFF80000002.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

HKEY KeyHandle(Registry::Key key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

long WinRegistry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                          std::uint32_t access, Key* key)
{
    const std::optional<std::string> name = Utf8ToAnsi(subKey);
    if (!name) {
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    HKEY handle = nullptr;
    const LONG result = RegOpenKeyExA(RootHandle(root), name->c_str(), options, access, &handle);
    // After a failure *key keeps its old value, so only a key from a successful open may be
    // queried or closed.
    if (result == ERROR_SUCCESS) {
        *key = reinterpret_cast<Key>(handle);
    }
    return result;
}

long WinRegistry::QueryValue(Key key, const std::string& valueName, std::uint32_t* type,
                             unsigned char* data, std::uint32_t* size)
{
    const std::optional<std::string> name = Utf8ToAnsi(valueName);
    if (!name) {
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    DWORD valueType = 0;
    // Goes in as the room in data and comes back as the size of the value. The locals are needed
    // because DWORD and std::uint32_t are different types whose pointers do not mix.
    DWORD valueSize = *size;
    const LONG result =
        RegQueryValueExA(KeyHandle(key), name->c_str(), nullptr, &valueType, data, &valueSize);
    *type = valueType;
    *size = valueSize;
    return result;
}

void WinRegistry::CloseKey(Key key) { RegCloseKey(KeyHandle(key)); }

bool WinRegistry::FileExists(const std::string& path) { return IsFile(path); }

std::string WinRegistry::TextToUtf8(const std::string& systemText)
{
    return AnsiToUtf8(systemText);
}

}  // namespace orvanta::platform
