/*
 * Declares a window that keeps typed handles to its controls in a constant struct and adds its own
 * painting; the App it refers to must outlive it.
 */
#pragma once

#include "ui/Window.h"

class QLabel;
class QPushButton;

namespace orvanta::ui {

class App;

// Title, version and description, and the system-information tool.
class frmAbout : public Window {
    Q_OBJECT
public:
    explicit frmAbout(App& app);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ui {
        QPushButton *cmdOK, *cmdSysInfo;
        QLabel *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer;
    };
    static Ui Bind(const Controls& controls);

    void onSysInfo();

    App& m_app;
    const Ui m_ui;
};

}  // namespace orvanta::ui
