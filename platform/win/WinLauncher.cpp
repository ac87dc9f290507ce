/*
 * Turns a Command into one CreateProcessW call; text that is not valid UTF-8 gives false before
 * anything is started. StartWatched is not overridden here, so a handler passed to it is dropped
 * and never called.
 */
#include "platform/win/WinLauncher.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/CommandLine.h"
#include "platform/win/WinText.h"

namespace orvanta::platform {

bool WinLauncher::Start(const Command& command)
{
    if (command.program.empty()) {
        return false;
    }
    const std::optional<std::wstring> application = Utf8ToWide(command.program);
    std::optional<std::wstring> line = Utf8ToWide(WindowsCommandLine(command));
    if (!application || !line) {
        return false;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag wShowWindow would be ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the owned buffer.
    if (!CreateProcessW(application->c_str(), line->data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    // Closing the handles does not end the program; it lets the system free the process object
    // once it has ended.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace orvanta::platform
