#pragma once

#include <QWidget>

#include <span>

class QAction;
class QMenuBar;

#include "ui/kit/Layout.h"

namespace orvanta::ui {

// A top-level window built from its layout table. It has no owner, deletes
// itself when closed, and gives Enter to the focused button, else to its
// default button, and Esc to its cancel button (when it has them), as the
// window system's dialogs do. F1 presses its ヘルプ button (cmdHelp), when it
// has one.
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
    // One entry of a menu bar: a menu of the bar (menu nullptr), a command of
    // the menu named, or a separator there (name and caption nullptr).
    struct MenuRow {
        const char* name;
        const char* caption;
        const char* menu;
    };
    // A window system's menu bar has one height for every window.
    static constexpr int kMenuBarTwips = 300;

    struct Frame {
        const char* name;
        const char* caption;  // nullptr: set by the window
        bool boldFont;
        int left, top, width, height;  // client area, twips on the screen
        // A menu bar above the client area, as a window frame carries it: the
        // client area keeps its size and place, the window grows upwards.
        std::span<const MenuRow> menu = {};
    };
    template <class Ui, std::size_t N>
    Window(const Frame& frame, const ControlRow<Ui> (&rows)[N], Qt::WindowFlags flags = Qt::Window)
        : Window(frame, flags)
    {
        Adopt(frame, BuildControls(m_client, rows));
    }

    // Shows the window without blocking, brings it to the front (restored when
    // minimized) and puts the focus on the first enabled control of the tab
    // order, a text field with its whole text selected.
    void Present();

    // The controls of the layout table.
    const Controls& AllControls() const { return m_controls; }

    // The menu bar (null for a window without one), and the widget that holds
    // the layout table's controls: the window itself when it has no menu bar.
    QMenuBar* MenuBar() const { return m_menuBar; }
    QWidget* ClientArea() const { return m_client; }

    // The command of the menu table by that name; a missing one ends the
    // program, as a missing control does.
    QAction* MenuCommand(const char* name) const;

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
    void resizeEvent(QResizeEvent* event) override;

private:
    Window(const Frame& frame, Qt::WindowFlags flags);
    void Adopt(const Frame& frame, Controls controls);
    void BuildMenuBar(std::span<const MenuRow> rows, int clientWidth);

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = this;
    Controls m_controls;
};

}  // namespace orvanta::ui
