#pragma once

#include "ui/Window.h"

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
    void onSysInfo();

    App& m_app;
};

}  // namespace orvanta::ui
