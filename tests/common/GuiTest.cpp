/*
 * Gives each GUI test a session and makes the clicks that open the program's windows.
 * GuiTest::init starts a GuiSession and cleanup finishes it, with hooks for a derived class around
 * both. Ask acts on the main or the value window and then reads the result through Existing. The
 * message filter keeps the handler it replaced in a global, so it has to be installed before it is
 * removed.
 */
#include "GuiTest.h"

#include <QAccessible>
#include <QAction>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "ui/windows/frmAbout.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmValue.h"

namespace orvanta::ui::test {
namespace {

QtMessageHandler g_nextHandler = nullptr;

void DropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    // Everything else, other warnings included, goes on to the handler that was there before.
    g_nextHandler(type, context, message);
}

}  // namespace

void DefaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

void InstallRaiseWarningFilter()
{
    const QtMessageHandler previous = qInstallMessageHandler(&DropRaiseWarnings);
    // On a second install the previous handler is the filter itself; keeping that would make
    // DropRaiseWarnings call itself without end.
    if (previous != &DropRaiseWarnings) g_nextHandler = previous;
}

void RemoveRaiseWarningFilter()
{
    qInstallMessageHandler(g_nextHandler);
    g_nextHandler = nullptr;
}

QWidget* Existing(const GuiSession& session, Win window)
{
    const App& app = *session.app;
    switch (window) {
        case Win::Main: return app.MainWindow();
        case Win::Value: return app.ExistingValueWindow();
        case Win::Period: return app.ExistingPeriodWindow();
        case Win::Rate: return app.ExistingRateWindow();
        case Win::Help: return app.ExistingHelpWindow();
        case Win::Help2: return app.ExistingHelp2Window();
        case Win::About: return app.ExistingAboutWindow();
    }
    return nullptr;
}

QWidget* Ask(GuiSession& session, Win window)
{
    QWidget* main = Existing(session, Win::Main);
    switch (window) {
        case Win::Main: break;
        case Win::Value:
            GuiSession::click(main, "optValue");
            GuiSession::click(main, "cmdOK");
            break;
        // Help2 is reached from the value window, which Ask opens first by calling itself when it
        // is missing.
        case Win::Help2:
            // The context help of the value conversion window.
            if (!Existing(session, Win::Value)) Ask(session, Win::Value);
            GuiSession::click(Existing(session, Win::Value), "cmdHelp");
            break;
        case Win::Period:
            GuiSession::click(main, "optPeriod");
            GuiSession::click(main, "cmdOK");
            break;
        case Win::Rate:
            // 計算 > 利率を求める, as a click on the menu runs it.
            qobject_cast<Window*>(main)->MenuCommand("mnuCalcRate")->trigger();
            break;
        case Win::Help: GuiSession::click(main, "cmdHelp"); break;
        case Win::About: GuiSession::click(main, "cmdVersion"); break;
    }
    // Looked up only after the click has been handled; null if it opened nothing.
    return Existing(session, window);
}

QAccessibleInterface* Accessible(QWidget* widget)
{
    // Qt keeps ownership of the interface; the caller must not delete it.
    return QAccessible::queryAccessibleInterface(widget);
}

const char* NameOf(Win window)
{
    switch (window) {
        case Win::Main: return "frmForm1";
        case Win::Value: return "frmValue";
        case Win::Period: return "frmPeriod";
        case Win::Rate: return "frmRate";
        case Win::Help: return "frmHelp";
        case Win::Help2: return "frmHelp2";
        case Win::About: return "frmAbout";
    }
    return "";
}

void AddWindowRows()
{
    QTest::addColumn<Win>("window");
    for (Win w : {Win::Main, Win::Value, Win::Period, Win::Rate, Win::Help, Win::Help2, Win::About})
        QTest::newRow(NameOf(w)) << w;
}

void GuiTest::init()
{
    beforeSession();
    // A failed check in beforeSession only returns from that function, so the failure has to be
    // asked for here; no session starts then.
    if (QTest::currentTestFailed()) return;
    s = std::make_unique<GuiSession>();
    sessionStarted();
}

void GuiTest::cleanup()
{
    // s is null when init stopped early. afterSession still runs, so it must cope with a test that
    // had no session.
    if (s) GuiSession::finish(s);
    afterSession();
}

}  // namespace orvanta::ui::test
