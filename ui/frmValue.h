#pragma once

#include "core/Calculate.h"
#include "ui/Window.h"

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
    void onCalc();
    void onClear();

    App& m_app;
};

}  // namespace orvanta::ui
