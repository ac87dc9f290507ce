#pragma once

#include <array>

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "ui/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta::ui {

class Messages;

// The value conversion window: six fields, calculate, clear, close, help.
class frmValue : public Window {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // 計　算, once the inputs are stored in the state.
        virtual void RunCalculation() = 0;
        virtual void ShowValueHelp() = 0;

    protected:
        ~Requests() = default;
    };

    // The fields show and store the quantities of `state`; a refused input is
    // reported through `messages`.
    frmValue(core::CalcState& state, Messages& messages, Requests& requests);

    // What OK does before showing: the enabled fields and all six texts from
    // the state.
    void Prepare();

    // Calculate writes a computed value here.
    void SetResultText(core::ResultField field, const QString& text);

private:
    struct Ui {
        QLabel* lblM;
        QLineEdit *txtP, *txtM, *txtS, *txti, *txtn, *txth;
        QPushButton *cmdCalc, *cmdClear, *cmdClose, *cmdHelp;
    };
    static Ui Bind(const Controls& controls);

    // The six fields in the order of their labels.
    std::array<QLineEdit*, 6> Fields() const;

    void OnCalc();
    void OnClear();

    core::CalcState& m_state;
    Messages& m_messages;
    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
