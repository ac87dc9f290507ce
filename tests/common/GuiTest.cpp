#include "GuiTest.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvanta::ui::test {
namespace {

QtMessageHandler g_nextHandler = nullptr;

void DropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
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
    if (previous != &DropRaiseWarnings) g_nextHandler = previous;
}

void RemoveRaiseWarningFilter()
{
    qInstallMessageHandler(g_nextHandler);
    g_nextHandler = nullptr;
}

QWidget* GuiTest::ask(const QString& name)
{
    if (name == "frmValue" || (name == "frmHelp2" && !value())) {
        GuiSession::click(main(), "optValue");
        GuiSession::click(main(), "cmdOK");
        if (name == "frmValue") return value();
    }
    if (name == "frmHelp2") {
        GuiSession::click(value(), "cmdHelp");
        return help2();
    }
    if (name == "frmPeriod") {
        GuiSession::click(main(), "optPeriod");
        GuiSession::click(main(), "cmdOK");
        return period();
    }
    if (name == "frmHelp") {
        GuiSession::click(main(), "cmdHelp");
        return help1();
    }
    if (name == "frmAbout") {
        GuiSession::click(main(), "cmdVersion");
        return about();
    }
    return main();
}

}  // namespace orvanta::ui::test
