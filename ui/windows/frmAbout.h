#pragma once

#include "ui/kit/Window.h"

namespace orvanta::platform {
class Launcher;
class Registry;
}  // namespace orvanta::platform

class QLabel;
class QPushButton;

namespace orvanta::ui {

class Messages;

// Title, version and description, and the system-information tool.
class frmAbout : public Window {
    Q_OBJECT
public:
    // ｼｽﾃﾑ情報 looks the tool up in `registry` and starts it through `launcher`;
    // when it cannot, it says so through `messages`.
    frmAbout(platform::Registry& registry, platform::Launcher& launcher, Messages& messages);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ui {
        QPushButton *cmdOK, *cmdSysInfo;
        QLabel *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer;
    };
    static const ControlRow<Ui> kRows[];

    void OnSysInfo();

    platform::Registry& m_registry;
    platform::Launcher& m_launcher;
    Messages& m_messages;
    const Ui m_ui;
};

}  // namespace orvanta::ui
