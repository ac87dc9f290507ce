#pragma once

#include "platform/Launcher.h"

namespace orvanta::platform {

// posix_spawnp in a session of its own; a detached thread reaps the child so
// that neither a zombie is left nor the caller ever waits.
class PosixLauncher final : public Launcher {
public:
    bool Start(const Command& command) override;
};

}  // namespace orvanta::platform
