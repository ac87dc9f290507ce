#pragma once

#include "core/CalcState.h"
#include "ui/kit/CalcWindow.h"

class QLabel;
class QLineEdit;

namespace orvanta::ui {

class Messages;

// The value conversion window: six fields, calculate, clear, close, help.
class frmValue : public CalcWindow {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // 計　算, once the inputs are stored in the state; `asking` is the
        // window whose button it was, which a refusal then belongs to.
        virtual void RunCalculation(QWidget* asking) = 0;
        virtual void ShowValueHelp() = 0;

    protected:
        ~Requests() = default;
    };

    // The fields show and store the quantities of `state`; a refused input is
    // reported through `messages`.
    frmValue(core::CalcState& state, Messages& messages, Requests& requests);

private:
    struct Ui : Buttons {
        QLabel *lblP, *lblM, *lblS, *lbli, *lbln, *lblh;
        QLineEdit *txtP, *txtM, *txtS, *txti, *txtn, *txth;
    };
    static const ControlRow<Ui> kRows[];
    static const FieldRow<Ui> kFields[];

    void Solve() override { m_requests.RunCalculation(this); }
    void Help() override { m_requests.ShowValueHelp(); }

    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
