#pragma once

#include <QObject>
#include <QPointer>

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "help/HelpTexts.h"
#include "ui/HelpDocuments.h"

namespace orvanta::platform {
class Launcher;
class Registry;
struct Command;
}  // namespace orvanta::platform

namespace orvanta::ui {

class Messages;
class frmForm1;
class frmValue;
class frmPeriod;
class frmHelp;
class frmHelp2;
class frmAbout;

// Owns the window slots and joins the windows to the state they share. Each
// window exists at most once: asking for one creates it hidden when it does not
// exist, and it deletes itself when closed.
class App : public QObject, public core::CalcTarget {
    Q_OBJECT
public:
    App(core::CalcState& state, const help::HelpTables& help, Messages& messages,
        platform::Launcher& launcher, platform::Registry& registry);
    ~App() override;

    // Shows the main window; returns at once.
    void Start();

    core::CalcState& state() { return m_state; }
    const help::HelpTables& help() const { return m_help; }
    Messages& messages() { return m_messages; }
    platform::Registry& registry() { return m_registry; }
    platform::Launcher& launcher() { return m_launcher; }

    // The windows that exist now (null for one that does not).
    frmForm1* mainWindow() const;
    frmValue* existingValueWindow() const;
    frmPeriod* existingPeriodWindow() const;
    frmHelp* existingHelpWindow() const;
    frmHelp2* existingHelp2Window() const;
    frmAbout* existingAboutWindow() const;

    frmValue& valueWindow();
    frmPeriod& periodWindow();
    frmHelp& helpWindow();
    frmHelp2& help2Window();
    // Creates the About window (running its load steps) when it does not exist.
    frmAbout& aboutWindow();

    // The mode as the main window's buttons show it; once the main window is
    // closed, the mode it showed last.
    core::Mode currentMode() const;
    void rememberMode(core::Mode mode) { m_lastMode = mode; }

    // The user's decimal separator, for every number text.
    std::string decimalSeparator() const;

    // Runs the calculation of the current mode into the windows.
    void calculate();

    // Where the general help finds the readme and the explanation document.
    const DocumentPlaces& Documents() const { return m_documents; }
    void SetDocuments(DocumentPlaces places) { m_documents = std::move(places); }

    // Ends the program at once with every window; the main window's close box
    // comes here too.
    void endProgram();

signals:
    void ended();

private:
    void SetFieldText(core::ResultField field, std::string_view text) override;
    void ReportNoValue(std::string_view message) override;

    core::CalcState& m_state;
    const help::HelpTables& m_help;
    Messages& m_messages;
    platform::Launcher& m_launcher;
    platform::Registry& m_registry;
    core::Mode m_lastMode = core::Mode::ValueConversion;
    bool m_ending = false;
    DocumentPlaces m_documents = InstalledDocumentPlaces();

    QPointer<frmForm1> m_main;
    QPointer<frmValue> m_value;
    QPointer<frmPeriod> m_period;
    QPointer<frmHelp> m_help1;
    QPointer<frmHelp2> m_help2;
    QPointer<frmAbout> m_about;
};

}  // namespace orvanta::ui
