#pragma once

#include <string>
#include <string_view>

#include "platform/Launcher.h"

namespace orvanta::platform {

// One argument quoted so that the C runtime's parser of a Windows command line
// gives it back unchanged (blanks, quotes, backslashes, the empty text).
std::string QuoteWindowsArgument(std::string_view arg);

// The command line for CreateProcess: the program in quotes (argv[0] knows no
// escapes and a path holds no quote), then each argument quoted as above.
std::string WindowsCommandLine(const Command& command);

}  // namespace orvanta::platform
