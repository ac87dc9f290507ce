#pragma once

#include <string>
#include <vector>

namespace orvanta::platform {

// A program and its arguments, UTF-8, passed to the system as a list: no shell
// ever sees them, so blanks and quotes in either stay where they are.
struct Command {
    std::string program;
    std::vector<std::string> args;
};

class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts the program as a process of its own and returns at once; the caller
    // never waits for it and keeps nothing of it. False when it could not be
    // started (the caller names command.program in its report).
    virtual bool Start(const Command& command) = 0;
};

inline constexpr char kReadmeFileName[] = "orvanta.txt";

// The readme of the current directory in the system's text editor.
Command ReadmeCommand();

// The explanation document at the given address in the system's help viewer.
Command ExplanCommand(const std::string& url);

}  // namespace orvanta::platform
