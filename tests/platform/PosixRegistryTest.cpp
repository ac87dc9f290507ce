/*
 * Checks the registry that SystemRegistry gives on a system without one. Looking up either key
 * ends as NotRead, so StartSysInfo returns false without starting anything, while FileExists still
 * looks at real files. A launcher that merely records its calls shows that no start was attempted.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/SysInfo.h"
#include "platform/System.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

class RecordingLauncher final : public Launcher {
public:
    bool Start(const Command& command) override
    {
        m_starts.push_back(command);
        // Reports success, so a false from StartSysInfo cannot be the launcher's doing.
        return true;
    }
    const std::vector<Command>& Starts() const { return m_starts; }

private:
    std::vector<Command> m_starts;
};

TEST(PosixRegistry, HasNoKeysSoTheToolIsUnavailable)
{
    for (const char* keyName : {kMsinfoKey, kSharedToolsLocationKey}) {
        SCOPED_TRACE(keyName);
        // "PATH" need not exist under both keys, as the lookup already ends at the key.
        const KeyValue read = GetKeyValue(SystemRegistry(), kHkeyLocalMachine, keyName, "PATH");
        EXPECT_EQ(read.status, KeyValueStatus::NotRead);
        EXPECT_EQ(read.text, std::nullopt);
    }
    RecordingLauncher launcher;
    EXPECT_FALSE(StartSysInfo(SystemRegistry(), launcher));
    EXPECT_TRUE(launcher.Starts().empty());
}

TEST(PosixRegistry, FileTestAcceptsOrdinaryFilesOnly)
{
    std::string pattern = (fs::temp_directory_path() / "orvanta-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // An empty-looking program is enough: the test asks for an ordinary file, not for one that
    // runs.
    const fs::path file = dir / "MSINFO32.EXE";
    std::ofstream(file) << "x";

    EXPECT_TRUE(SystemRegistry().FileExists(file.string()));
    EXPECT_FALSE(SystemRegistry().FileExists(dir.string()));
    EXPECT_FALSE(SystemRegistry().FileExists((dir / "missing.exe").string()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orvanta::platform
