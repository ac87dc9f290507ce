#pragma once

#include "ui/Window.h"

class QPlainTextEdit;
class QPushButton;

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
    struct Ui {
        QPlainTextEdit *txtHelp1, *txtHelp2;
        QPushButton *cmdReadMe, *cmdExplan, *cmdClose;
    };
    static Ui Bind(const Controls& controls);

    App& m_app;
    const Ui m_ui;
};

}  // namespace orvanta::ui
