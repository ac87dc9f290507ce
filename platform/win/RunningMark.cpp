#include "platform/RunningMark.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win/WinText.h"

namespace orvanta::platform {

RunningMark::RunningMark(const std::string& name)
{
    const std::optional<std::wstring> wide = Utf8ToWide(name);
    if (!wide || wide->empty()) return;
    for (const std::wstring& full : {L"Global\\" + *wide, *wide}) {
        // Another copy's mutex of the same name is opened, not replaced: either
        // way the name stays taken until the last holder ends.
        if (const HANDLE mutex = CreateMutexW(nullptr, FALSE, full.c_str())) {
            m_handles.push_back(mutex);
        }
    }
}

RunningMark::~RunningMark()
{
    for (void* handle : m_handles) CloseHandle(handle);
}

}  // namespace orvanta::platform
