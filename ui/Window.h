#pragma once

#include <QWidget>

#include <span>

#include "ui/Layout.h"

namespace orvanta::ui {

// A top-level window built from its layout table. It has no owner, deletes
// itself when closed, and gives Enter to the focused button, else to its
// default button, and Esc to its cancel button (when it has them), as the
// window system's dialogs do.
//
// A non-modal QDialog would give Enter and Esc, but not these: its Esc closes
// every window, where only the About window has a cancel button, and the Esc
// handling could not move into reject(), which QDialog also calls for the
// close box. Enter on a focused button presses it only when the buttons are
// auto-default, and then the default role (drawn and announced) moves to the
// focused button; Shift+Enter and Ctrl+Enter in a field no longer press the
// default button. The multi-line boxes would still need their own Enter.
class Window : public QWidget {
    Q_OBJECT
public:
    struct Frame {
        const char* name;
        const char* caption;  // nullptr: set by the window
        bool boldFont;
        int left, top, width, height;  // client area, twips on the screen
    };
    Window(const Frame& frame, std::span<const ControlRow> rows,
           Qt::WindowFlags flags = Qt::Window);

    // Shows the window without blocking, brings it to the front and puts the
    // focus on the first enabled control of the tab order.
    void Present();

    // The controls of the layout table. A window takes its typed handles from
    // here once, when it is built.
    const Controls& AllControls() const { return m_controls; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Controls m_controls;
};

}  // namespace orvanta::ui
