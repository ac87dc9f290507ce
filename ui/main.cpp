// Orvanta: a window reads its fields into CalcState (IsNumericText,
// TextToSingle), Calculate evaluates the case's formulas from CalcState and
// writes the results back, and the windows show them through SingleToText.
#include <QApplication>
#include <QStringList>

#include "BuildInfo.h"
#include "core/CalcState.h"
#include "help/HelpTexts.h"
#include "platform/RunningMark.h"
#include "platform/System.h"
#include "ui/App.h"
#include "ui/kit/Messages.h"
#include "ui/kit/Translation.h"

int main(int argc, char* argv[])
{
    // First of all, so that an installer started from now on waits for this copy.
    const orvanta::platform::RunningMark running(orvanta::kRunningMark);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(orvanta::kAppTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvanta.Orvanta"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(orvanta::kVersionMajor)
                                            .arg(orvanta::kVersionMinor)
                                            .arg(orvanta::kVersionRevision));
    orvanta::ui::LoadToolkitTranslation(orvanta::ui::ToolkitTranslationFolders());

    // Start-up in its order: the defaults, the help tables, the main window.
    orvanta::core::CalcState state;
    const orvanta::help::HelpTables help;
    orvanta::ui::MessageBoxes messages;
    orvanta::ui::App app(state, help, messages, orvanta::platform::SystemLauncher(),
                         orvanta::platform::SystemRegistry());
    QObject::connect(&app, &orvanta::ui::App::Ended, &application, &QCoreApplication::quit);
    app.Start();
    // orvanta FILE.csv: the file in the cash-flow window.
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
        app.OpenCashFlowFile(arguments.at(1));
    return QApplication::exec();
}
