#pragma once

#include "platform/Launcher.h"
#include "platform/Registry.h"

namespace orvanta::platform {

// The real implementations of the system the program was built for. They keep
// no state, so sharing one of each is harmless.
Launcher& SystemLauncher();
Registry& SystemRegistry();

}  // namespace orvanta::platform
