#pragma once

#include <array>

#include "ui/Window.h"

class QLineEdit;
class QPushButton;

namespace orvanta::ui {

class App;

// The payback period window: investment, return, rate and the computed period.
class frmPeriod : public Window {
    Q_OBJECT
public:
    explicit frmPeriod(App& app);

    // What OK in payback mode does before showing.
    void prepare();

    // Calculate writes the period here.
    void setResultText(const QString& text);

private:
    struct Ui {
        QLineEdit *txtC, *txtR, *txtn, *txti;
        QPushButton *cmdCalc, *cmdClear, *cmdClose, *cmdHelp;
    };
    static Ui Bind(const Controls& controls);

    // The four fields in the order of their labels.
    std::array<QLineEdit*, 4> Fields() const;

    void onCalc();
    void onClear();

    App& m_app;
    const Ui m_ui;
};

}  // namespace orvanta::ui
