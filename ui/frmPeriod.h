#pragma once

#include "ui/Window.h"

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
    void onCalc();
    void onClear();

    App& m_app;
};

}  // namespace orvanta::ui
