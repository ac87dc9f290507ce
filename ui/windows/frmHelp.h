#pragma once

#include "ui/kit/Window.h"

class QPlainTextEdit;
class QPushButton;

namespace orvanta::ui {

// The general help: what the three values are and the kinds of series, with
// the readme and the explanation document.
class frmHelp : public Window {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // The readme in the text editor and the explanation document in the
        // help viewer, started without waiting; a failed start is reported.
        virtual void OpenReadme() = 0;
        virtual void OpenExplanation() = 0;

    protected:
        ~Requests() = default;
    };

    explicit frmHelp(Requests& requests);

    // The main window's help button: fresh texts, then the window is shown.
    void ShowGeneralHelp();

private:
    struct Ui {
        QPlainTextEdit *txtHelp1, *txtHelp2;
        QPushButton *cmdReadMe, *cmdExplan, *cmdClose;
    };
    static const ControlRow<Ui> kRows[];

    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
