#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

#include "GuiSession.h"
#include "ui/frmAbout.h"
#include "ui/frmForm1.h"
#include "ui/frmHelp.h"
#include "ui/frmHelp2.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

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

// The base of a GUI test class with one GuiSession per test function, which its
// init() starts: the offscreen default, and the session's windows as they exist
// now (null for one that is not open).
class GuiTest : public QObject {
public:
    // Run by QTEST_MAIN before it creates the application.
    static void initMain() { DefaultToOffscreen(); }

protected:
    QWidget* main() const { return s->app->MainWindow(); }
    QWidget* value() const { return s->app->ExistingValueWindow(); }
    QWidget* period() const { return s->app->ExistingPeriodWindow(); }
    QWidget* help1() const { return s->app->ExistingHelpWindow(); }
    QWidget* help2() const { return s->app->ExistingHelp2Window(); }
    QWidget* about() const { return s->app->ExistingAboutWindow(); }

    // Opens a window, or asks for it again, with the clicks a user makes, and
    // returns it; the main window for any other name.
    QWidget* ask(const QString& name);

    std::unique_ptr<GuiSession> s;
};

}  // namespace orvanta::ui::test
