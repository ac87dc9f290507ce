#pragma once

#include <string>

#include "ui/Window.h"

class QPlainTextEdit;
class QPushButton;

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

private:
    struct Ui {
        QPlainTextEdit *txtFunc, *txtForm, *txtComm;
        QPushButton* cmdClose;
    };
    static Ui Bind(const Controls& controls);

    // Fills the three boxes and shows the window.
    void ShowTexts(const std::string& func, const std::string& form, const std::string& comm);

    const Ui m_ui;
};

}  // namespace orvanta::ui
