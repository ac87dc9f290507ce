#pragma once

#include "ui/Window.h"

namespace orvanta::ui {

class App;

// The context help: what the current case computes, its formulas, the notes.
class frmHelp2 : public Window {
    Q_OBJECT
public:
    explicit frmHelp2(App& app);

    // The help buttons of the value conversion and payback period windows;
    // both follow the selectors at the click.
    static void ShowValueHelp(App& app);
    static void ShowPaybackHelp(App& app);
};

}  // namespace orvanta::ui
