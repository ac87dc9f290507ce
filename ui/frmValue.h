#pragma once

#include <array>

#include "core/Calculate.h"
#include "ui/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta::ui {

class App;

// The value conversion window: six fields, calculate, clear, close, help.
class frmValue : public Window {
    Q_OBJECT
public:
    explicit frmValue(App& app);

    // What OK does before showing: the enabled fields and all six texts from
    // the state.
    void prepare();

    // Calculate writes a computed value here.
    void setResultText(core::ResultField field, const QString& text);

private:
    struct Ui {
        QLabel* lblM;
        QLineEdit *txtP, *txtM, *txtS, *txti, *txtn, *txth;
        QPushButton *cmdCalc, *cmdClear, *cmdClose, *cmdHelp;
    };
    static Ui Bind(const Controls& controls);

    // The six fields in the order of their labels.
    std::array<QLineEdit*, 6> Fields() const;

    void onCalc();
    void onClear();

    App& m_app;
    const Ui m_ui;
};

}  // namespace orvanta::ui
