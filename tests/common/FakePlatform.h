#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "ui/kit/Messages.h"

namespace orvanta::ui::test {

// Records every message box and answers it at once.
struct RecordedMessage {
    QPointer<QWidget> window;  // the box's owner, null once it is gone
    bool hadWindow;            // whether one was given at all
    Messages::Icon icon;
    QString title;
    QString text;
};

class MessageRecorder : public Messages {
public:
    void Show(QWidget* window, Icon icon, const QString& title, const QString& text) override
    {
        shown.push_back({window, window != nullptr, icon, title, text});
        if (onShow) onShow();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : shown) out << m.text;
        return out;
    }
    std::vector<RecordedMessage> shown;
    std::function<void()> onShow;  // runs while the "box" is open
};

// Records every start and keeps its exit handler, for a test to end the
// "program" when and how it likes.
class LauncherRecorder : public platform::Launcher {
public:
    bool Start(const platform::Command& command) override { return StartWatched(command, nullptr); }
    bool StartWatched(const platform::Command& command, platform::ExitHandler onExit) override
    {
        started.push_back(command);
        exitHandlers.push_back(std::move(onExit));
        return succeed;
    }
    std::vector<platform::Command> started;
    std::vector<platform::ExitHandler> exitHandlers;  // one per start, null when unwatched
    bool succeed = true;
};

// A registry with no keys at all, as on a system without one.
class EmptyRegistry : public platform::Registry {
public:
    long OpenKey(std::uint32_t, const std::string&, std::uint32_t, std::uint32_t, Key*) override
    {
        return platform::kErrorFileNotFound;
    }
    long QueryValue(Key, const std::string&, std::uint32_t*, unsigned char*,
                    std::uint32_t*) override
    {
        return platform::kErrorFileNotFound;
    }
    void CloseKey(Key) override {}
    bool FileExists(const std::string&) override { return false; }
};

}  // namespace orvanta::ui::test
