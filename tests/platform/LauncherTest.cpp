/*
 * Starts real processes through SystemLauncher and observes them from outside. The scripts leave
 * files in a temporary folder, and the tests poll for those files, for the state of a pid or for
 * the exit that a callback reports. The fixture gives each test a fresh folder, collects the pids
 * read from it, and at the end kills those still listed and restores the current directory. The
 * last tests start nothing and look at the commands built for opening the readme and an address.
 */
#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/System.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

// Waits for something that a started process does; bounded so that a fault
// fails the test instead of hanging it. Nothing here measures time.
bool Eventually(const std::function<bool()>& condition)
{
    // At most 2000 rounds of 10 ms, so about 20 seconds of sleep, and then one last look for a
    // change during the final sleep.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Signal 0 delivers nothing; kill then just checks that the process exists and may be signalled.
bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// The errno matters: kill also fails for a process that exists but may not be signalled, and that
// one is not gone.
bool Gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, which then holds the
        // real name.
        std::string pattern = (fs::temp_directory_path() / "orvanta-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_savedDirectory = fs::current_path();
    }

    void TearDown() override
    {
        // A test that has seen its process end clears the list first, because the pid could by
        // then belong to another process.
        for (const pid_t pid : m_children) {
            kill(pid, SIGKILL);
        }
        // A test may have moved into m_dir; removing it from under the process would leave the
        // next test without a valid current directory.
        fs::current_path(m_savedDirectory);
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // A shell script as the started program (the launcher itself uses none):
    // it writes its pid where the test can find it, then sleeps until killed.
    Command Sleeper(const std::string& name) const
    {
        // The argument after the script becomes $0, so the path needs no quoting inside the
        // script. The pid goes to a .tmp file that is then renamed, so PidFrom never reads a
        // half-written number. exec puts sleep in the shell's place under the same pid, so killing
        // that pid ends the sleep itself.
        const std::string file = (m_dir / name).string();
        return Command{
            "/bin/sh",
            {"-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 60", file}};
    }

    pid_t PidFrom(const std::string& name)
    {
        const fs::path file = m_dir / name;
        // Gives -1 if the file never appears. Callers must check for a positive pid before using
        // it, since kill with -1 addresses every process that it may signal.
        if (!Eventually([&] { return fs::exists(file); })) {
            return -1;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(file)));
        // Listed at once, so TearDown ends the process even if the test stops at a failed
        // assertion.
        m_children.push_back(pid);
        return pid;
    }

    fs::path m_dir;
    fs::path m_savedDirectory;
    std::vector<pid_t> m_children;
};

TEST_F(LauncherTest, ArgumentsArriveAsGivenWithoutAShell)
{
    const fs::path out = m_dir / "args";
    const std::vector<std::string> given = {"two words", "$HOME",       "a;b|c&&d",
                                            "'single'",  "\"double\"",  "",
                                            "*",         "back\\slash", "日本語"};
    // printf repeats its format for each argument, giving one line apiece; the empty argument
    // shows as an empty line. The output path is $0 and so is not part of "$@".
    Command command{
        "/bin/sh",
        {"-c", "printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out.string()}};
    command.args.insert(command.args.end(), given.begin(), given.end());

    ASSERT_TRUE(SystemLauncher().Start(command));
    ASSERT_TRUE(Eventually([&] { return fs::exists(out); }));
    std::string expected;
    for (const std::string& arg : given) {
        expected += arg + "\n";
    }
    EXPECT_EQ(ReadFile(out), expected);
}

TEST_F(LauncherTest, ReturnsWhileTheProgramRunsAndEachStartIsAProcessOfItsOwn)
{
    ASSERT_TRUE(SystemLauncher().Start(Sleeper("first")));
    ASSERT_TRUE(SystemLauncher().Start(Sleeper("second")));
    const pid_t first = PidFrom("first");
    const pid_t second = PidFrom("second");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    // Both still sleep, so neither start waited for its program to end.
    EXPECT_NE(first, second);
    EXPECT_TRUE(Alive(first));
    EXPECT_TRUE(Alive(second));
    // Detached from our session: closing our terminal does not take it along.
    EXPECT_EQ(getsid(first), first);
}

TEST_F(LauncherTest, EndedProgramIsReapedAndLeavesNoZombie)
{
    ASSERT_TRUE(SystemLauncher().Start(Sleeper("child")));
    const pid_t pid = PidFrom("child");
    ASSERT_GT(pid, 0);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // A zombie still answers kill(pid, 0); only a reaped child is gone.
    EXPECT_TRUE(Eventually([&] { return Gone(pid); }));
    // Asked again because Eventually may have given up. A pid that is still there stays listed for
    // TearDown to kill.
    if (Gone(pid)) {
        m_children.clear();
    }
}

// The exit as the launcher's thread reports it, once the program has ended.
struct Reported {
    // Guards both lists, which the callback fills from another thread. Entries with the same index
    // belong to the same report.
    std::mutex mutex;
    std::vector<Exit> exits;
    std::vector<std::thread::id> threads;
};

TEST_F(LauncherTest, WatchedProgramsReportTheirExitFromAnotherThread)
{
    // The expected status is the exit code, or 128 plus the signal number if a signal ended the
    // program: the last script kills its own shell with signal 9, which gives 137.
    const struct {
        const char* script;
        int status;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},  // xdg-open: no method available
        {"kill -9 $$", 128 + SIGKILL},
    };
    // Shared with the callbacks, which hold their own copies, so a report that comes after a
    // failed assertion has ended the test still finds its target.
    auto reported = std::make_shared<Reported>();
    for (const auto& c : cases) {
        ASSERT_TRUE(SystemLauncher().StartWatched(
            Command{"/bin/sh", {"-c", c.script}}, [reported](const Exit& exit) {
                const std::lock_guard lock(reported->mutex);
                reported->exits.push_back(exit);
                reported->threads.push_back(std::this_thread::get_id());
            }));
        // The lock is taken anew in each round and released during the sleep; holding it
        // throughout would keep the callback from ever storing its report.
        ASSERT_TRUE(Eventually([&] {
            const std::lock_guard lock(reported->mutex);
            return !reported->exits.empty();
        }));
        const std::lock_guard lock(reported->mutex);
        SCOPED_TRACE(c.script);
        ASSERT_EQ(reported->exits.size(), 1u);
        EXPECT_EQ(reported->exits[0].status, c.status);
        EXPECT_GE(reported->exits[0].ranFor.count(), 0);
        EXPECT_NE(reported->threads[0], std::this_thread::get_id());
        // Emptied so that the next case again waits for, and counts, a single report.
        reported->exits.clear();
        reported->threads.clear();
    }
}

TEST_F(LauncherTest, AWatchedStartReturnsWhileTheProgramRuns)
{
    // Set on the launcher's thread and read here, hence atomic.
    std::atomic<bool> ended{false};
    ASSERT_TRUE(
        SystemLauncher().StartWatched(Sleeper("watched"), [&ended](const Exit&) { ended = true; }));
    const pid_t pid = PidFrom("watched");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Alive(pid));
    EXPECT_FALSE(ended);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(Eventually([&] { return ended.load(); }));
    m_children.clear();
}

TEST_F(LauncherTest, ProgramThatCannotBeStartedGivesFalse)
{
    const fs::path notExecutable = m_dir / "plain.txt";
    std::ofstream(notExecutable) << "not a program\n";
    // Without an execute bit the file cannot be run, whoever runs the test.
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);

    // Different ways to fail: no name, a missing folder, a name not on the path, a directory and a
    // file that may not be executed.
    const std::vector<std::string> programs = {
        "",
        (m_dir / "missing" / "program").string(),
        "orvanta-program-that-is-on-no-path",
        m_dir.string(),
        notExecutable.string(),
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(SystemLauncher().Start(Command{program, {"argument"}}));
    }
}

TEST_F(LauncherTest, ProgramIsFoundOnThePath)
{
    const fs::path out = m_dir / "found";
    // A name without a slash has to be looked up in PATH; the file that touch creates proves that
    // it ran.
    ASSERT_TRUE(SystemLauncher().Start(Command{"touch", {out.string()}}));
    EXPECT_TRUE(Eventually([&] { return fs::exists(out); }));
}

TEST_F(LauncherTest, ReadmeIsTheOneOfTheCurrentDirectoryAtTheCall)
{
    const fs::path first = m_dir / "first";
    const fs::path second = m_dir / "second dir";
    fs::create_directories(first);
    fs::create_directories(second);

    // Two directories in one test, so a path remembered from the first call would fail on the
    // second.
    for (const fs::path& directory : {first, second}) {
        SCOPED_TRACE(directory.string());
        fs::current_path(directory);
        const Command command = ReadmeCommand();
        EXPECT_EQ(command.program, "xdg-open");
        ASSERT_EQ(command.args.size(), 1u);
        EXPECT_TRUE(fs::path(command.args[0]).is_absolute());
        // The temporary folder may be reached through a symbolic link, so the folders are compared
        // as files, not as text.
        EXPECT_TRUE(fs::equivalent(fs::path(command.args[0]).parent_path(), directory));
        EXPECT_EQ(fs::path(command.args[0]).filename(), "orvanta.txt");
    }
}

TEST(ExplanCommand, OpensTheAddressWithTheDesktopsHandler)
{
    const std::string url = "file:///usr/share/doc/orvanta/orvanta.pdf";
    const Command command = ExplanCommand(url);
    EXPECT_EQ(command.program, "xdg-open");
    EXPECT_EQ(command.args, std::vector<std::string>{url});
}

}  // namespace
}  // namespace orvanta::platform
