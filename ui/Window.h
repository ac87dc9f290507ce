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
    template <class Ui, std::size_t N>
    Window(const Frame& frame, const ControlRow<Ui> (&rows)[N], Qt::WindowFlags flags = Qt::Window)
        : Window(frame, flags)
    {
        Adopt(frame, BuildControls(this, rows));
    }

    // Shows the window without blocking, brings it to the front (restored when
    // minimized) and puts the focus on the first enabled control of the tab
    // order, a text field with its whole text selected.
    void Present();

    // The controls of the layout table.
    const Controls& AllControls() const { return m_controls; }

protected:
    // The window's typed handles, taken once when it is built, from the same
    // table it was built from.
    template <class Ui, std::size_t N>
    Ui Handles(const ControlRow<Ui> (&rows)[N]) const
    {
        return m_controls.Handles<Ui>(rows);
    }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Window(const Frame& frame, Qt::WindowFlags flags);
    void Adopt(const Frame& frame, Controls controls);

    Controls m_controls;
};

}  // namespace orvanta::ui
