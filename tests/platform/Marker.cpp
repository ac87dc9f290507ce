// Stands in for a started program: writes its arguments as the C runtime
// parsed them, one a line in UTF-8, to its own path followed by ".ran".
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win/WinText.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<wchar_t> self(32768);
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0 || length >= self.size()) {
        return 1;
    }
    const std::wstring target = std::wstring(self.data(), length) + L".ran";
    const std::wstring temporary = target + L".tmp";

    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += orvanta::platform::WideToUtf8(argv[i]);
        text += '\n';
    }
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // Renamed when complete, so a reader never sees half of it.
    if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 1;
    }
    return 0;
}
