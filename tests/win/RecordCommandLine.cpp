// Stands in for a program that the Windows test wants to watch: appends the
// command line it was started with, in UTF-8, as one line to its own path
// followed by ".log".
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win/WinText.h"

int wmain()
{
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    if (length == 0 || length >= 32768) return 1;
    std::FILE* log = _wfopen((std::wstring(self, length) + L".log").c_str(), L"ab");
    if (!log) return 1;
    const std::string line = orvanta::platform::WideToUtf8(GetCommandLineW()) + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), log) == line.size();
    return std::fclose(log) == 0 && written ? 0 : 1;
}
