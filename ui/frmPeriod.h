#pragma once

#include <array>

#include "core/CalcState.h"
#include "ui/Window.h"

class QLineEdit;
class QPushButton;

namespace orvanta::ui {

class Messages;

// The payback period window: investment, return, rate and the computed period.
class frmPeriod : public Window {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // 計　算, once the inputs are stored in the state.
        virtual void RunCalculation() = 0;
        virtual void ShowPaybackHelp() = 0;

    protected:
        ~Requests() = default;
    };

    // The fields show and store the quantities of `state`; a refused input is
    // reported through `messages`.
    frmPeriod(core::CalcState& state, Messages& messages, Requests& requests);

    // What OK in payback mode does before showing.
    void Prepare();

    // Calculate writes the period here.
    void SetResultText(const QString& text);

private:
    struct Ui {
        QLineEdit *txtC, *txtR, *txtn, *txti;
        QPushButton *cmdCalc, *cmdClear, *cmdClose, *cmdHelp;
    };
    static Ui Bind(const Controls& controls);

    // The four fields in the order of their labels.
    std::array<QLineEdit*, 4> Fields() const;

    void OnCalc();
    void OnClear();

    core::CalcState& m_state;
    Messages& m_messages;
    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
