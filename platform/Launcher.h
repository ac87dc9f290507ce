#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvanta::platform {

// A program and its arguments, UTF-8, passed to the system as a list: no shell
// ever sees them, so blanks and quotes in either stay where they are.
struct Command {
    std::string program;
    std::vector<std::string> args;
};

// How a started program ended.
struct Exit {
    int status = 0;  // 0 for success; 128 + its number for a program ended by a signal
    std::chrono::steady_clock::duration ranFor{};
};
using ExitHandler = std::function<void(const Exit&)>;

class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts the program as a process of its own and returns at once; the caller
    // never waits for it and keeps nothing of it. False when it could not be
    // started (the caller names command.program in its report).
    virtual bool Start(const Command& command) = 0;

    // As Start; where the launcher watches its programs, onExit runs once when
    // this one ends, on a thread of the launcher's, never the caller's. The
    // program is never waited for, ended or kept back for it. A launcher that
    // does not watch never calls it.
    virtual bool StartWatched(const Command& command, ExitHandler onExit)
    {
        static_cast<void>(onExit);
        return Start(command);
    }
};

inline constexpr char kReadmeFileName[] = "orvanta.txt";

// The readme of the current directory in the system's text editor.
Command ReadmeCommand();

// The readme at that full path, in the system's spelling, in the same editor.
Command ReadmeCommand(const std::string& path);

// The explanation document at the given address in the system's help viewer.
Command ExplanCommand(const std::string& url);

// Whether the editor and the help viewer say themselves that a document they
// are given is missing; where they do not, the caller looks first.
bool OpenerReportsMissingFiles();

}  // namespace orvanta::platform
