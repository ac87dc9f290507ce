#include "ui/Window.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui/Pictures.h"

namespace orvanta::ui {

Window::Window(const Frame& frame, std::span<const ControlRow> rows, Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromUtf8(frame.name));
    if (frame.caption) setWindowTitle(QString::fromUtf8(frame.caption));
    setFont(WindowFont(frame.boldFont));
    m_controls = BuildControls(this, rows);
    PlaceClientArea(this, frame.left, frame.top, frame.width, frame.height);
}

void Window::present()
{
    show();
    raise();
    activateWindow();
    for (QWidget* w : m_controls.focusOrder()) {
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void Window::keyPressEvent(QKeyEvent* event)
{
    const auto press = [](QWidget* w) {
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->isEnabled()) {
            b->click();
            return true;
        }
        return false;
    };
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused button takes Enter itself; otherwise the default button.
            if (press(focusWidget()) || press(m_controls.defaultButton())) return;
            break;
        case Qt::Key_Escape:
            if (press(m_controls.cancelButton())) return;
            break;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvanta::ui
