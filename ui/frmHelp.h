#pragma once

#include "ui/Window.h"

namespace orvanta::ui {

class App;

// The general help: what the three values are and the kinds of series, with
// the readme and the explanation document.
class frmHelp : public Window {
    Q_OBJECT
public:
    explicit frmHelp(App& app);

    // The main window's help button.
    static void ShowGeneralHelp(App& app);

private:
    App& m_app;
};

}  // namespace orvanta::ui
