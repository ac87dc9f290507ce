#pragma once

#include <string>

#include "core/CalcState.h"
#include "help/HelpTexts.h"
#include "ui/Window.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace orvanta::ui {

// The context help: what the current case computes, its formulas, the notes.
class frmHelp2 : public Window {
    Q_OBJECT
public:
    // The texts follow the selectors of `state` at each request.
    frmHelp2(const core::CalcState& state, const help::HelpTables& help);

    // The help buttons of the value conversion and payback period windows:
    // fresh texts, then the window is shown.
    void ShowValueHelp();
    void ShowPaybackHelp();
    // The rate window's help button: its own kind, timing and known pair.
    void ShowRateHelp();
    // The cash-flow window's help button.
    void ShowCashFlowHelp();

private:
    struct Ui {
        QGroupBox* fraComm;
        QPlainTextEdit *txtFunc, *txtForm, *txtComm;
        QPushButton* cmdClose;
    };
    static const ControlRow<Ui> kRows[];

    // Fills the three boxes and shows the window.
    void ShowTexts(const std::string& func, const std::string& form, const std::string& comm);
    // The notes box, its frame, the button below and the window grow from
    // the table's sizes until every line of the notes shows.
    void FitNotes();

    const core::CalcState& m_state;
    const help::HelpTables& m_help;
    const Ui m_ui;
    // The table's heights and the button's top, in pixels.
    int m_notesHeight, m_frameHeight, m_closeTop, m_windowHeight;
};

}  // namespace orvanta::ui
