#pragma once

#include "platform/Launcher.h"

namespace orvanta::platform {

// CreateProcessW with the program as the application name, so the system never
// searches for it nor splits its path at a blank; the handles are closed at once.
class WinLauncher final : public Launcher {
public:
    bool Start(const Command& command) override;
};

}  // namespace orvanta::platform
