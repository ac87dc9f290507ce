#pragma once

#include <QWidget>

#include <span>

#include "ui/Layout.h"

namespace orvanta::ui {

// A top-level window built from its layout table. It has no owner, deletes
// itself when closed, and gives Enter to its default button and Esc to its
// cancel button (when it has them), as the window system's dialogs do.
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

    // Shows the window without blocking, brings it to the front (restored when
    // minimized) and puts the focus on the first enabled control of the tab
    // order, a text field with its whole text selected.
    void present();

    template <class T>
    T* control(const char* name) const
    {
        return m_controls.get<T>(QString::fromUtf8(name));
    }
    const Controls& controls() const { return m_controls; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Controls m_controls;
};

}  // namespace orvanta::ui
