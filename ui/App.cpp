#include "ui/App.h"

#include <QLocale>

#include "ui/Messages.h"
#include "ui/frmAbout.h"
#include "ui/frmForm1.h"
#include "ui/frmHelp.h"
#include "ui/frmHelp2.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

namespace orvanta::ui {

App::App(core::CalcState& state, const help::HelpTables& help, Messages& messages,
         platform::Launcher& launcher, platform::Registry& registry)
    : m_state(state), m_help(help), m_messages(messages), m_launcher(launcher), m_registry(registry)
{
}

App::~App()
{
    // Windows have no parent; the ones still open go with the program.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_main, m_value, m_period, m_help1, m_help2, m_about}) {
        delete w;
    }
}

void App::Start()
{
    m_main = new frmForm1(*this);
    m_main->present();
}

namespace {

template <class W>
W& Slot(QPointer<W>& slot, App& app)
{
    if (!slot) slot = new W(app);
    return *slot;
}

}  // namespace

frmForm1* App::mainWindow() const { return m_main; }
frmValue* App::existingValueWindow() const { return m_value; }
frmPeriod* App::existingPeriodWindow() const { return m_period; }
frmHelp* App::existingHelpWindow() const { return m_help1; }
frmHelp2* App::existingHelp2Window() const { return m_help2; }
frmAbout* App::existingAboutWindow() const { return m_about; }

frmValue& App::valueWindow() { return Slot(m_value, *this); }
frmPeriod& App::periodWindow() { return Slot(m_period, *this); }
frmHelp& App::helpWindow() { return Slot(m_help1, *this); }
frmHelp2& App::help2Window() { return Slot(m_help2, *this); }
frmAbout& App::aboutWindow() { return Slot(m_about, *this); }

core::Mode App::currentMode() const { return m_main ? m_main->mode() : m_lastMode; }

std::string App::decimalSeparator() const { return QLocale().decimalPoint().toStdString(); }

void App::calculate() { core::Calculate(m_state, currentMode(), *this, decimalSeparator()); }

void App::SetFieldText(core::ResultField field, std::string_view text)
{
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (field == core::ResultField::PeriodN) {
        periodWindow().setResultText(qtext);
    } else {
        valueWindow().setResultText(field, qtext);
    }
}

void App::ReportNoValue(std::string_view message)
{
    m_messages.ShowError(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

void App::endProgram()
{
    if (m_ending) return;  // the main window's close, on its way here
    m_ending = true;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_about, m_help2, m_help1, m_period, m_value, m_main}) {
        if (w) w->close();
    }
    m_ending = false;
    emit ended();
}

}  // namespace orvanta::ui
