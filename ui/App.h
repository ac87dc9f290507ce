#pragma once

#include <QObject>
#include <QPointer>

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "help/HelpTexts.h"
#include "ui/windows/cashflow/CashFlowDialogs.h"
#include "ui/HelpDocuments.h"
#include "ui/windows/cashflow/frmCashFlow.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmRate.h"
#include "ui/windows/frmValue.h"

namespace orvanta::platform {
class Launcher;
class Registry;
struct Command;
}  // namespace orvanta::platform

namespace orvanta::ui {

class Messages;
class frmHelp2;
class frmAbout;

// Owns the window slots and answers the windows' requests. Each window exists
// at most once: asking for one creates it hidden when it does not exist, and it
// deletes itself when closed. A window is given only what it uses; its
// constructor lists it.
class App : public QObject,
            private core::CalcTarget,
            private frmForm1::Requests,
            private frmValue::Requests,
            private frmPeriod::Requests,
            private frmRate::Requests,
            private frmCashFlow::Requests,
            private frmHelp::Requests {
    Q_OBJECT
public:
    App(core::CalcState& state, const help::HelpTables& help, Messages& messages,
        platform::Launcher& launcher, platform::Registry& registry);
    ~App() override;

    // Shows the main window; returns at once.
    void Start();

    // The windows that exist now (null for one that does not).
    frmForm1* MainWindow() const;
    frmValue* ExistingValueWindow() const;
    frmPeriod* ExistingPeriodWindow() const;
    frmRate* ExistingRateWindow() const;
    frmHelp* ExistingHelpWindow() const;
    frmHelp2* ExistingHelp2Window() const;
    frmAbout* ExistingAboutWindow() const;
    frmCashFlow* ExistingCashFlowWindow() const;

    frmValue& ValueWindow();
    frmPeriod& PeriodWindow();
    frmRate& RateWindow();
    // Its three rates start from the shared i's text when it is created.
    frmCashFlow& CashFlowWindow();
    frmHelp& HelpWindow();
    frmHelp2& Help2Window();
    // Creates the About window (running its load steps) when it does not exist.
    frmAbout& AboutWindow();

    // The command line's file, in the cash-flow window.
    void OpenCashFlowFile(const QString& path);

    // The cash-flow window's question and file choices (the toolkit's unless
    // replaced); for a window created after the call.
    void UseCashFlowDialogs(CashFlowDialogs& dialogs) { m_cashFlowDialogs = &dialogs; }

    // The mode as the main window's buttons show it; once the main window is
    // closed, the mode it showed last.
    core::Mode CurrentMode() const;

    // Where the general help finds the readme and the explanation document.
    void SetDocuments(DocumentPlaces places) { m_documents.SetPlaces(std::move(places)); }

signals:
    void Ended();

private:
    // The main window's buttons.
    void OpenValueWindow() override;
    void OpenPeriodWindow() override;
    void OpenRateWindow() override;
    void OpenCashFlowWindow() override;
    void OpenAboutWindow() override;
    void EndProgram() override;
    bool MayEnd() override;
    void RememberMode(core::Mode mode) override { m_lastMode = mode; }

    // The help buttons.
    void ShowGeneralHelp() override;
    void ShowValueHelp() override;
    void ShowPaybackHelp() override;
    void ShowRateHelp() override;
    void ShowCashFlowHelp() override;

    // 計　算 in either calculation window: Calculate of the current mode, its
    // results written into the windows.
    void RunCalculation(QWidget* asking) override;
    // 計　算 in the rate window: the rate of its own case, whatever the mode.
    void RunRateCalculation() override;
    void SetFieldText(core::ResultField field, std::string_view text) override;
    void ReportNoValue(std::string_view message) override;
    // A note of the rate window's calculation, the only one that has them.
    void ReportNote(std::string_view message) override;

    // The general help's documents.
    void OpenReadme() override;
    void OpenExplanation() override;

    // Closes the cash-flow window, which asks about unsaved changes; false
    // when the user keeps it open, and the program with it.
    bool CashFlowWindowClosed();

    core::CalcState& m_state;
    const help::HelpTables& m_help;
    Messages& m_messages;
    platform::Launcher& m_launcher;
    platform::Registry& m_registry;
    core::Mode m_lastMode = core::Mode::ValueConversion;
    bool m_ending = false;
    QWidget* m_asking = nullptr;  // the window whose 計　算 runs now
    HelpDocuments m_documents;
    SystemCashFlowDialogs m_systemDialogs;
    CashFlowDialogs* m_cashFlowDialogs = &m_systemDialogs;

    QPointer<frmForm1> m_main;
    QPointer<frmValue> m_value;
    QPointer<frmPeriod> m_period;
    QPointer<frmRate> m_rate;
    QPointer<frmHelp> m_help1;
    QPointer<frmHelp2> m_help2;
    QPointer<frmAbout> m_about;
    QPointer<frmCashFlow> m_cashFlow;
};

}  // namespace orvanta::ui
