#pragma once

#include "platform/Launcher.h"

namespace orvanta::platform {

// posix_spawnp in a session of its own; a detached thread reaps the child so
// that neither a zombie is left nor the caller ever waits, and reports its exit
// to the handler of StartWatched.
class PosixLauncher final : public Launcher {
public:
    bool Start(const Command& command) override;
    bool StartWatched(const Command& command, ExitHandler onExit) override;
};

}  // namespace orvanta::platform
