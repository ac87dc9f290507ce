#pragma once

#include "core/CalcState.h"
#include "ui/kit/CalcWindow.h"

class QLabel;
class QLineEdit;

namespace orvanta::ui {

class Messages;

// The payback period window: investment, return, rate and the computed period.
class frmPeriod : public CalcWindow {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // 計　算, once the inputs are stored in the state; `asking` is the
        // window whose button it was, which a refusal then belongs to.
        virtual void RunCalculation(QWidget* asking) = 0;
        virtual void ShowPaybackHelp() = 0;

    protected:
        ~Requests() = default;
    };

    // The fields show and store the quantities of `state`; a refused input is
    // reported through `messages`.
    frmPeriod(core::CalcState& state, Messages& messages, Requests& requests);

private:
    struct Ui : Buttons {
        QLabel *lblC, *lblR, *lbln, *lbli;
        QLineEdit *txtC, *txtR, *txtn, *txti;
    };
    static const ControlRow<Ui> kRows[];
    static const FieldRow<Ui> kFields[];

    void Solve() override { m_requests.RunCalculation(this); }
    void Help() override { m_requests.ShowPaybackHelp(); }

    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
