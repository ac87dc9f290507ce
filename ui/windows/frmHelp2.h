#pragma once

#include <string>

#include "core/CalcState.h"
#include "help/HelpTexts.h"
#include "ui/kit/Window.h"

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
        QGroupBox *fraFunc, *fraForm, *fraComm;
        QPlainTextEdit *txtFunc, *txtForm, *txtComm;
        QPushButton* cmdClose;
    };
    static const ControlRow<Ui> kRows[];

    // Fills the three boxes and shows the window.
    void ShowTexts(const std::string& func, const std::string& form, const std::string& comm);
    // The boxes, their frames, the frames below them, the button and the window grow from the
    // table's sizes until every line shows: the notes first, then the formulas, then the
    // function. What the screen has no room for scrolls.
    void FitTexts();

    // A box in its frame, with the table's heights and the frame's top, in pixels.
    struct Fitted {
        QGroupBox* frame;
        QPlainTextEdit* box;
        int frameTop, frameHeight, boxHeight;
    };

    const core::CalcState& m_state;
    const help::HelpTables& m_help;
    const Ui m_ui;
    // Top to bottom: the function, the formulas, the notes.
    const Fitted m_fitted[3];
    // The button's top and the window's height in the table, in pixels.
    int m_closeTop, m_windowHeight;
};

}  // namespace orvanta::ui
