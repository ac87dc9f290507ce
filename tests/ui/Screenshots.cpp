// Renders every window to a PNG file for review: screenshots <folder>.
// QT_SCALE_FACTOR=2 renders them as a 200 % screen shows them.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QDir>
#include <QLineEdit>

#include "GuiTest.h"
#include "help/HelpTexts.h"
#include "ui/App.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/cashflow/frmCashFlow.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmRate.h"
#include "ui/windows/frmValue.h"

using namespace orvanta;

namespace {

// Looks the button up by its object name among all descendants. The name must match a button of
// that window, since the result is used unchecked.
void Click(QWidget* window, const char* name)
{
    window->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Has to run before QApplication is constructed, because Qt picks its platform plugin there.
    ui::test::DefaultToOffscreen();
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parents too and accepts an existing folder; a failure here shows up later,
    // when the images cannot be saved.
    QDir().mkpath(folder);

    // These objects are declared before app, so they are destroyed after it.
    core::CalcState state;
    const help::HelpTables help;
    ui::test::MessageRecorder messages;
    ui::test::LauncherRecorder launcher;
    ui::test::EmptyRegistry registry;
    ui::App app(state, help, messages, launcher, registry);
    app.Start();

    auto* main = app.MainWindow();
    // The Existing... accessors open nothing themselves, so a window must be opened before it is
    // clicked through one of them.
    Click(main, "cmdOK");
    Click(main, "cmdHelp");
    Click(main, "cmdVersion");
    Click(app.ExistingValueWindow(), "cmdCalc");
    Click(app.ExistingValueWindow(), "cmdHelp");
    // With the mode switched, the same cmdOK leads to the period window used next.
    Click(main, "optPeriod");
    Click(main, "cmdOK");
    Click(app.ExistingPeriodWindow(), "cmdCalc");
    // The rate at which 100 becomes 200 in 10 periods.
    main->MenuCommand("mnuCalcRate")->trigger();
    QWidget* rate = app.ExistingRateWindow();
    // Comes before the typing, because an option click can rewrite the fields. It makes P and S
    // the known pair; the rate is then 2^(1/10) - 1, about 0.0718.
    Click(rate, "optPS");
    for (const auto& [field, text] : {std::pair{"txtP", "100"}, {"txtS", "200"}, {"txtn", "10"}})
        rate->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromLatin1(text));
    Click(rate, "cmdCalc");
    // A plant: bought, rebuilt in year 3, removed at a cost after 10 years of returns.
    main->MenuCommand("mnuCalcCashFlow")->trigger();
    ui::frmCashFlow* cashFlow = app.ExistingCashFlowWindow();
    // Tabs part the columns and the first row is a heading. The counts give 1 + 2 + 1 + 7 + 1 = 12
    // amounts.
    QApplication::clipboard()->setText(
        QStringLiteral("金額\t回数\r\n-5000\t1\r\n1200\t2\r\n400\t1\r\n1200\t7\r\n-1500\t1\r\n"));
    cashFlow->MenuCommand("mnuEditPaste")->trigger();
    // Its rates as the explanation's example has them.
    for (const char* field : {"txtRate", "txtFinance", "txtReinvest"})
        cashFlow->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QStringLiteral("0.1"));
    Click(cashFlow, "cmdCalc");

    const std::pair<const char*, QWidget*> windows[] = {
        {"frmForm1", main},
        {"frmValue", app.ExistingValueWindow()},
        {"frmPeriod", app.ExistingPeriodWindow()},
        {"frmRate", app.ExistingRateWindow()},
        {"frmCashFlow", app.ExistingCashFlowWindow()},
        {"frmHelp", app.ExistingHelpWindow()},
        {"frmHelp2", app.ExistingHelp2Window()},
        {"frmAbout", app.ExistingAboutWindow()},
    };
    int failures = 0;
    for (const auto& [name, window] : windows) {
        const QString path =
            QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        // A window that was never opened is null and counts as a failure, but the loop goes on to
        // render the rest. The .png suffix selects the image format.
        if (!window || !window->grab().save(path)) {
            qWarning("could not render %s", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
