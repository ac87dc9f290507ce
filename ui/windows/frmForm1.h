#pragma once

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "ui/kit/Window.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace orvanta::ui {

class PictureBox;

// The main window: the mode, the selectors, the concept diagram, the four
// buttons, and a menu bar that also reaches the rate window.
class frmForm1 : public Window {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // OK: the calculation window of the mode, its fields set from the state.
        virtual void OpenValueWindow() = 0;
        virtual void OpenPeriodWindow() = 0;
        // 計算 > 利率を求める: the rate window.
        virtual void OpenRateWindow() = 0;
        // 計算 > キャッシュフロー: the cash-flow window.
        virtual void OpenCashFlowWindow() = 0;
        virtual void ShowGeneralHelp() = 0;
        virtual void OpenAboutWindow() = 0;
        virtual void EndProgram() = 0;
        // Whether the program may end now: false while the cash-flow window keeps its
        // unsaved table.
        virtual bool MayEnd() = 0;
        // Each change of the mode, so that it stays known once this window is closed.
        virtual void RememberMode(core::Mode mode) = 0;

    protected:
        ~Requests() = default;
    };

    // The option buttons write the selectors of `state`.
    frmForm1(core::CalcState& state, Requests& requests);

    // Which of the two mode buttons is selected, read at the call.
    core::Mode SelectedMode() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Ui {
        QGroupBox *fraValue, *fraCat, *fraPayV, *fraVal, *fraPeriod, *fraPayP, *fraConcept;
        QRadioButton *optEqu, *optDef, *optRat, *optEndV, *optBegV, *optP, *optM, *optS;
        QRadioButton *optEndP, *optBegP, *optValue, *optPeriod;
        PictureBox* picConcept;
        QPushButton *cmdOK, *cmdHelp, *cmdVersion, *cmdEnd;
    };
    static const ControlRow<Ui> kRows[];

    void OnModeToggled();
    void OnOK();

    core::CalcState& m_state;
    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
