#include "platform/Files.h"

#include <windows.h>
// shlwapi.h needs windows.h before it.
#include <shlwapi.h>

#include <optional>
#include <string>

#include "platform/win/WinFiles.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFile(const std::string& path)
{
    const std::optional<std::wstring> wide = Utf8ToWide(path);
    return wide && !wide->empty() && IsFile(*wide);
}

std::string ProgramFolder()
{
    // A path longer than the buffer comes back cut off; try larger ones.
    for (DWORD size = MAX_PATH + 1; size <= 32768; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return {};
        if (length < size) {
            buffer.resize(length);
            const std::size_t slash = buffer.find_last_of(L"\\/");
            return slash == std::wstring::npos
                       ? std::string()
                       : WideToUtf8(std::wstring_view(buffer).substr(0, slash));
        }
    }
    return {};
}

// The package puts Qt's Japanese texts into translations\ beside the program.
std::vector<std::string> PackagedTranslationFolders()
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    return {folder + "\\translations"};
}

// Windows makes the address itself: hh.exe reads %-escapes in the ANSI code
// page, so an address of UTF-8 escapes would name another file on a Japanese
// system.
std::string FileAddress(const std::string& path)
{
    std::optional<std::wstring> wide = Utf8ToWide(path);
    if (!wide || wide->empty()) return {};
    for (wchar_t& c : *wide) {
        if (c == L'/') c = L'\\';
    }
    // Room for every character escaped, and the scheme.
    std::wstring address(wide->size() * 3 + 16, L'\0');
    DWORD length = static_cast<DWORD>(address.size());
    HRESULT result = UrlCreateFromPathW(wide->c_str(), address.data(), &length, 0);
    if (result == E_POINTER) {  // too long for the buffer: length is the size it needs
        address.assign(length + 1, L'\0');
        length = static_cast<DWORD>(address.size());
        result = UrlCreateFromPathW(wide->c_str(), address.data(), &length, 0);
    }
    if (result != S_OK) return {};  // S_FALSE: the path was an address already
    address.resize(length);
    return WideToUtf8(address);
}

}  // namespace orvanta::platform
