#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

#include "GuiSession.h"

class QAccessibleInterface;

namespace orvanta::ui::test {

// Runs a test program on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise, so that one started by hand needs no display either. Call it before
// the QApplication exists.
void DefaultToOffscreen();

// The offscreen platform warns at every window brought to the front; thousands
// of those would use up Qt Test's limit and hide a real failure's output.
// Install from initTestCase, after Qt Test has put in its own handler, and
// remove from cleanupTestCase.
void InstallRaiseWarningFilter();
void RemoveRaiseWarningFilter();

// The program's windows, for tests that go through several of them.
enum class Win { Main, Value, Period, Rate, Help, Help2, About };

// The window as it exists in the session now; null when it is not open.
QWidget* Existing(const GuiSession& session, Win window);

// Opens a window, or asks for it again, with the clicks a user makes, and
// returns it.
QWidget* Ask(GuiSession& session, Win window);

// The window's object name, which row names and messages use.
const char* NameOf(Win window);

// What a screen reader is told about the widget.
QAccessibleInterface* Accessible(QWidget* widget);

// Adds a column "window" of type Win and a row per window, named as the window.
void AddWindowRows();

// The base of a GUI test class. Each test function runs in a GuiSession of its
// own: init() starts it, cleanup() ends it with GuiSession::finish, so that a
// message box left unchecked or a window left open fails the test.
class GuiTest : public QObject {
    Q_OBJECT
public:
    // Run by QTEST_MAIN before it creates the application.
    static void initMain() { DefaultToOffscreen(); }

protected:
    // Before the session of each test starts, and once it has started.
    virtual void beforeSession() {}
    virtual void sessionStarted() {}
    // After the session of each test has ended.
    virtual void afterSession() {}

    QWidget* main() const { return s->app->MainWindow(); }
    QWidget* value() const { return existing(Win::Value); }
    QWidget* period() const { return existing(Win::Period); }
    QWidget* rate() const { return existing(Win::Rate); }
    QWidget* help1() const { return existing(Win::Help); }
    QWidget* help2() const { return existing(Win::Help2); }
    QWidget* about() const { return existing(Win::About); }

    QWidget* existing(Win window) const { return Existing(*s, window); }
    QWidget* ask(Win window) { return Ask(*s, window); }

    std::unique_ptr<GuiSession> s;

private slots:
    void init();
    void cleanup();
};

}  // namespace orvanta::ui::test

Q_DECLARE_METATYPE(orvanta::ui::test::Win)
