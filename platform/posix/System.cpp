#include "platform/System.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/PosixLauncher.h"
#include "platform/posix/PosixRegistry.h"

namespace orvanta::platform {

Launcher& SystemLauncher()
{
    static PosixLauncher launcher;
    return launcher;
}

Registry& SystemRegistry()
{
    static PosixRegistry registry;
    return registry;
}

// The desktop's own handlers stand in for the editor and the help viewer.
Command ReadmeCommand()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) {
        return Command{"xdg-open", {kReadmeFileName}};
    }
    return Command{"xdg-open", {(directory / kReadmeFileName).string()}};
}

Command ReadmeCommand(const std::string& path) { return Command{"xdg-open", {path}}; }

Command ExplanCommand(const std::string& url) { return Command{"xdg-open", {url}}; }

// xdg-open tells nobody but its exit status.
bool OpenerReportsMissingFiles() { return false; }

}  // namespace orvanta::platform
