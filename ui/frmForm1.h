#pragma once

#include "core/Calculate.h"
#include "ui/Window.h"

namespace orvanta::ui {

class App;

// The main window: the mode, the selectors, the concept diagram and the four
// buttons.
class frmForm1 : public Window {
    Q_OBJECT
public:
    explicit frmForm1(App& app);

    // Which of the two mode buttons is selected, read at the call.
    core::Mode mode() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onModeToggled();
    void onOK();

    App& m_app;
};

}  // namespace orvanta::ui
