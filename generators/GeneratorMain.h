// The one start of every build-time generator: the argument check, no display, the application
// object that painting and fonts need, and the exit codes a build step reads (2 for a wrong
// call, 1 for a file that could not be written).
#pragma once

#include <QStringList>

#include <cstdio>

namespace orvanta::generators {

enum class Outcome { kWritten, kWrongCall, kFailed };

struct Generator {
    const char* usage;  // the call, as printed after "usage: "
    int minArgs;        // arguments after the program's name
    int maxArgs;        // -1: any number from minArgs on
    Outcome (*run)(const QStringList& args);
};

// Application: QGuiApplication for what only paints, QApplication for what builds windows.
template <class Application>
int Main(int argc, char** argv, const Generator& generator)
{
    // A build has no display; a caller that names a platform keeps it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    const QStringList args = Application::arguments().mid(1);
    const bool countOk = args.size() >= generator.minArgs &&
                         (generator.maxArgs < 0 || args.size() <= generator.maxArgs);
    const Outcome outcome = countOk ? generator.run(args) : Outcome::kWrongCall;
    switch (outcome) {
    case Outcome::kWritten:
        return 0;
    case Outcome::kWrongCall:
        std::fprintf(stderr, "usage: %s\n", generator.usage);
        return 2;
    case Outcome::kFailed:
        break;
    }
    return 1;
}

}  // namespace orvanta::generators
