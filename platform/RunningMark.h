#pragma once

#include <string>
#include <vector>

namespace orvanta::platform {

// Marks the program as running for as long as this object lives, under a name
// that the installer and the uninstaller look for before they touch its
// files: a named mutex on Windows, in the global namespace (copies in other
// sessions) and in the session's own (should the global one be refused).
// Nothing where no installer looks for it. The name is UTF-8.
class RunningMark {
public:
    explicit RunningMark(const std::string& name);
    ~RunningMark();
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    std::vector<void*> m_handles;
};

}  // namespace orvanta::platform
