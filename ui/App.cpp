/*
 * Creates the program's windows on request and carries requests from one window to another. A
 * calculation runs in a circle: a window calls RunCalculation or RunRateCalculation, core gets
 * this object as its target, and the answers come back through SetFieldText, ReportNoValue and
 * ReportNote. The main, value, period and rate windows work on one shared m_state. A slot turns
 * null once its window is deleted, so code tests it or uses an accessor that builds the window
 * again.
 */
#include "ui/App.h"

#include <QCloseEvent>

#include "core/NumberText.h"
#include "core/Rate.h"
#include "ui/kit/BoldTextStyle.h"
#include "ui/kit/CalcWindow.h"
#include "ui/kit/Messages.h"
#include "ui/kit/Utf8.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmHelp2.h"

namespace orvanta::ui {

App::App(core::CalcState& state, const help::HelpTables& help, Messages& messages,
         platform::Launcher& launcher, platform::Registry& registry)
    : m_state(state),
      m_help(help),
      m_messages(messages),
      m_launcher(launcher),
      m_registry(registry),
      m_documents(launcher, messages)
{
    UseBoldTextStyle();
}

App::~App()
{
    // Windows have no parent; the ones still open go with the program.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_main, m_value, m_period, m_rate, m_cashFlow, m_help1,
                                         m_help2, m_about}) {
        // The list took raw pointers before the first delete, so no window may delete another from
        // its destructor. The members are still alive here, among them the dialogs that the
        // cash-flow window refers to.
        delete w;
    }
}

void App::Start()
{
    m_main = new frmForm1(m_state, *this);
    m_main->Present();
}

namespace {

template <class W, class... Args>
W& Slot(QPointer<W>& slot, Args&... args)
{
    // A live window comes back unchanged and the arguments go unused.
    if (!slot) slot = new W(args...);
    return *slot;
}

}  // namespace

frmForm1* App::MainWindow() const { return m_main; }
frmValue* App::ExistingValueWindow() const { return m_value; }
frmPeriod* App::ExistingPeriodWindow() const { return m_period; }
frmRate* App::ExistingRateWindow() const { return m_rate; }
frmHelp* App::ExistingHelpWindow() const { return m_help1; }
frmHelp2* App::ExistingHelp2Window() const { return m_help2; }
frmAbout* App::ExistingAboutWindow() const { return m_about; }
frmCashFlow* App::ExistingCashFlowWindow() const { return m_cashFlow; }

frmValue& App::ValueWindow()
{
    // The cast is made here because Requests is a private base: Slot, a free function, could not
    // convert App to it.
    return Slot(m_value, m_state, m_messages, static_cast<frmValue::Requests&>(*this));
}
frmPeriod& App::PeriodWindow()
{
    return Slot(m_period, m_state, m_messages, static_cast<frmPeriod::Requests&>(*this));
}
frmRate& App::RateWindow()
{
    return Slot(m_rate, m_state, m_messages, static_cast<frmRate::Requests&>(*this));
}
frmCashFlow& App::CashFlowWindow()
{
    if (!m_cashFlow) {
        // Read only when the window is built, so a later change of the stored i does not reach a
        // window that already exists.
        const QString rate = QString::fromStdString(
            core::SingleToText(m_state.Value(core::Quantity::i), DecimalSeparator()));
        m_cashFlow = new frmCashFlow(m_messages, *m_cashFlowDialogs,
                                     static_cast<frmCashFlow::Requests&>(*this), rate);
    }
    return *m_cashFlow;
}
frmHelp& App::HelpWindow() { return Slot(m_help1, static_cast<frmHelp::Requests&>(*this)); }
frmHelp2& App::Help2Window() { return Slot(m_help2, m_state, m_help); }
frmAbout& App::AboutWindow() { return Slot(m_about, m_registry, m_launcher, m_messages); }

core::Mode App::CurrentMode() const { return m_main ? m_main->SelectedMode() : m_lastMode; }

void App::OpenValueWindow()
{
    frmValue& window = ValueWindow();
    window.Prepare();
    window.Present();
}

void App::OpenPeriodWindow()
{
    frmPeriod& window = PeriodWindow();
    window.Prepare();
    window.Present();
}

void App::OpenRateWindow()
{
    frmRate& window = RateWindow();
    window.Prepare();
    window.Present();
}

void App::OpenCashFlowWindow() { CashFlowWindow().Present(); }

void App::OpenCashFlowFile(const QString& path)
{
    frmCashFlow& window = CashFlowWindow();
    window.Present();
    window.OpenFile(path);
}

void App::OpenAboutWindow() { AboutWindow().Present(); }

void App::ShowGeneralHelp() { HelpWindow().ShowGeneralHelp(); }
void App::ShowValueHelp() { Help2Window().ShowValueHelp(); }
void App::ShowPaybackHelp() { Help2Window().ShowPaybackHelp(); }
void App::ShowRateHelp() { Help2Window().ShowRateHelp(); }
void App::ShowCashFlowHelp() { Help2Window().ShowCashFlowHelp(); }

void App::RunCalculation(QWidget* asking)
{
    // Core's reports carry no window, so the asking one is kept for the length of the call. It is
    // cleared afterwards because a raw pointer does not notice its window's deletion.
    m_asking = asking;
    core::Calculate(m_state, CurrentMode(), *this, DecimalSeparator());
    m_asking = nullptr;
}

void App::RunRateCalculation()
{
    m_asking = m_rate;
    core::CalculateRate(m_state, *this, DecimalSeparator());
    m_asking = nullptr;
}

// QuantityOf settles from the state which quantity the field stands for; the field alone picks the
// window. A result for a closed window goes into a new, hidden one.
void App::SetFieldText(core::ResultField field, std::string_view text)
{
    const QString qtext = FromUtf8(text);
    const core::Quantity quantity = core::QuantityOf(field, m_state);
    switch (field) {
        case core::ResultField::ValueP:
        case core::ResultField::ValueM:
        case core::ResultField::ValueS: ValueWindow().SetResultText(quantity, qtext); break;
        case core::ResultField::PeriodN: PeriodWindow().SetResultText(quantity, qtext); break;
        case core::ResultField::RateP:
        case core::ResultField::RateM:
        case core::ResultField::RateS:
        case core::ResultField::RateI: RateWindow().SetResultText(quantity, qtext); break;
    }
}

void App::ReportNoValue(std::string_view message)
{
    m_messages.ShowError(m_asking, FromUtf8(message));
}

void App::ReportNote(std::string_view message)
{
    m_messages.Show(m_asking, Messages::Icon::Information, RateWindow().windowTitle(),
                    FromUtf8(message));
}

void App::OpenReadme() { m_documents.OpenReadme(m_help1); }
void App::OpenExplanation() { m_documents.OpenExplanation(m_help1); }

bool App::CashFlowWindowClosed()
{
    // Tested left to right: a missing or hidden window counts as closed without a question, and
    // only a visible one is asked to close.
    return !m_cashFlow || !m_cashFlow->isVisible() || m_cashFlow->close();
}

bool App::MayEnd() { return m_ending || CashFlowWindowClosed(); }

void App::EndProgram()
{
    if (m_ending) return;  // the main window's close, on its way here
    // Asked before any window closes, so a refusal leaves them all open.
    if (!CashFlowWindowClosed()) return;
    // While this is set, MayEnd agrees without asking again and a nested EndProgram returns at the
    // top, so Ended goes out once.
    m_ending = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_about, m_help2, m_help1, m_cashFlow, m_rate,
                                                      m_period, m_value, m_main}) {
        if (w) w->close();
    }
    m_ending = false;
    emit Ended();
}

}  // namespace orvanta::ui
