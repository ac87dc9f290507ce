#include "platform/System.h"

#include <windows.h>

#include <string>

#include "platform/win/WinFiles.h"
#include "platform/win/WinLauncher.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {
namespace {

std::wstring Folder(UINT(WINAPI* query)(LPWSTR, UINT))
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = query(buffer, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// The editor and the help viewer by their full path, never by a search that
// would find a program of the same name in the current directory. notepad.exe
// and hh.exe live in the system folder on most systems, in the Windows folder on some.
std::string SystemProgram(const wchar_t* name)
{
    const std::wstring systemFolder = Folder(&GetSystemDirectoryW);
    const std::wstring windowsFolder = Folder(&GetSystemWindowsDirectoryW);
    for (const std::wstring& folder : {systemFolder, windowsFolder}) {
        if (!folder.empty() && IsFile(folder + L'\\' + name)) {
            return WideToUtf8(folder + L'\\' + name);
        }
    }
    // Missing from both: the start fails and the caller reports this path.
    return WideToUtf8((systemFolder.empty() ? windowsFolder : systemFolder) + L'\\' + name);
}

}  // namespace

Launcher& SystemLauncher()
{
    static WinLauncher launcher;
    return launcher;
}

Registry& SystemRegistry()
{
    static WinRegistry registry;
    return registry;
}

Command ReadmeCommand()
{
    // A relative name: the editor looks for it in the current directory it inherits.
    return Command{SystemProgram(L"notepad.exe"), {kReadmeFileName}};
}

// The launcher quotes a path with a blank, as the editor needs it.
Command ReadmeCommand(const std::string& path)
{
    return Command{SystemProgram(L"notepad.exe"), {path}};
}

Command ExplanCommand(const std::string& url) { return Command{SystemProgram(L"hh.exe"), {url}}; }

// notepad.exe and hh.exe say so themselves.
bool OpenerReportsMissingFiles() { return true; }

}  // namespace orvanta::platform
