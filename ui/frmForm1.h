#pragma once

#include "core/Calculate.h"
#include "ui/Window.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace orvanta::ui {

class App;
class PictureBox;

// The main window: the mode, the selectors, the concept diagram and the four
// buttons.
class frmForm1 : public Window {
    Q_OBJECT
public:
    explicit frmForm1(App& app);

    // Which of the two mode buttons is selected, read at the call.
    core::Mode mode() const;

private:
    struct Ui {
        QGroupBox *fraValue, *fraCat, *fraPayV, *fraVal, *fraPeriod, *fraPayP, *fraConcept;
        QRadioButton *optEqu, *optDef, *optRat, *optEndV, *optBegV, *optP, *optM, *optS;
        QRadioButton *optEndP, *optBegP, *optValue, *optPeriod;
        PictureBox* picConcept;
        QPushButton *cmdOK, *cmdHelp, *cmdVersion, *cmdEnd;
    };
    static Ui Bind(const Controls& controls);

    void onModeToggled();
    void onOK();

    App& m_app;
    const Ui m_ui;
};

}  // namespace orvanta::ui
