/*
 * Starts a program with posix_spawnp and leaves its exit to a background thread. Start is
 * StartWatched without a handler, so both take one path: build argv, prepare the attributes,
 * spawn, then give the pid and the handler to ReapLater. True tells only that the spawn worked;
 * how the program ended reaches the handler alone, later and on the other thread.
 */
#include "platform/posix/PosixLauncher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace orvanta::platform {
namespace {

// The thread is detached and nothing joins it, so whatever onExit refers to must stay alive until
// the child ends.
void ReapLater(pid_t pid, ExitHandler onExit)
{
    const auto started = std::chrono::steady_clock::now();
    try {
        std::thread([pid, started, onExit = std::move(onExit)] {
            int status = 0;
            pid_t reaped = -1;
            // A signal handled on this thread can interrupt the wait, which then starts again.
            // After any other error reaped stays -1 and the handler is not called.
            while ((reaped = waitpid(pid, &status, 0)) == -1 && errno == EINTR) {
            }
            if (reaped != pid || !onExit) return;
            Exit exit;
            // An exit code of 3 is passed on as 3; a program ended by signal 9 gives 128 + 9 =
            // 137.
            exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            exit.ranFor = std::chrono::steady_clock::now() - started;
            onExit(exit);
        }).detach();
    } catch (const std::system_error&) {
        // The child runs on all the same; only its exit status is never collected.
    }
}

// Owns the attribute object and destroys it only if its init succeeded. Copies are barred because
// two owners would destroy it twice.
class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = posix_spawnattr_init(&m_attr) == 0; }
    ~SpawnAttributes()
    {
        if (m_ok) {
            posix_spawnattr_destroy(&m_attr);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The editor should not inherit our blocked or ignored signals, nor die with
    // our terminal or process group.
    bool Prepare()
    {
        if (!m_ok) {
            return false;
        }
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
        flags |= POSIX_SPAWN_SETSID;
#endif
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // The flags make the spawn apply the two signal sets; without them the sets would be
        // stored but ignored.
        return posix_spawnattr_setflags(&m_attr, flags) == 0 &&
               posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
               posix_spawnattr_setsigdefault(&m_attr, &all) == 0;
    }

    const posix_spawnattr_t* Get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr{};
    bool m_ok = false;
};

}  // namespace

bool PosixLauncher::Start(const Command& command) { return StartWatched(command, nullptr); }

bool PosixLauncher::StartWatched(const Command& command, ExitHandler onExit)
{
    if (command.program.empty()) {
        return false;
    }
    // The pointers borrow the strings of command, which outlives the spawn. The two extra places
    // are for the program and the closing null that ends the list.
    std::vector<char*> argv;
    argv.reserve(command.args.size() + 2);
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& arg : command.args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    if (!attributes.Prepare()) {
        return false;
    }
    pid_t pid = 0;
    // glibc reports a failed exec here rather than in the child's exit status.
    if (posix_spawnp(&pid, argv[0], nullptr, attributes.Get(), argv.data(), environ) != 0) {
        return false;
    }
    ReapLater(pid, std::move(onExit));
    return true;
}

}  // namespace orvanta::platform
