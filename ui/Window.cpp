#include "ui/Window.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/Pictures.h"
#include "ui/WindowBehaviour.h"

namespace orvanta::ui {
namespace {

// Left to Qt, a top-level QWidget reads as a client area and a picture box as
// a border; screen readers announce windows and skip borders.
QAccessibleInterface* RoleOf(const QString& key, QObject* object)
{
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (key == QLatin1String(Window::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (key == QLatin1String(PictureBox::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

Window::Window(const Frame& frame, std::span<const ControlRow> rows, Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
{
    [[maybe_unused]] static const bool factory = (QAccessible::installFactory(&RoleOf), true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromUtf8(frame.name));
    if (frame.caption) setWindowTitle(QString::fromUtf8(frame.caption));
    setFont(WindowFont(frame.boldFont));
    m_controls = BuildControls(this, rows);
    for (QWidget* w : m_controls.all()) {
        // Left to Qt, a frame inside a frame would read as the outer frame's
        // caption; the leading spaces only make room for a mode button.
        if (auto* frame = qobject_cast<QGroupBox*>(w))
            frame->setAccessibleName(frame->title().trimmed());
        if (qobject_cast<QPlainTextEdit*>(w)) w->installEventFilter(this);
    }
    InstallOptionArrowKeys(this, m_controls.focusOrder());
    PlaceClientArea(this, frame.left, frame.top, frame.width, frame.height);
}

bool Window::focusNextPrevChild(bool next)
{
    if (!QWidget::focusNextPrevChild(next)) return false;
    // Tab enters an option group at its selected button, as in the window
    // system's dialogs; the arrow keys move within the group.
    if (auto* option = qobject_cast<QRadioButton*>(focusWidget());
        option && !option->isChecked() && option->group()) {
        QAbstractButton* selected = option->group()->checkedButton();
        if (selected && selected->isEnabled())
            selected->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // A multi-line box leaves Enter to the default button, as a dialog's
    // text boxes do; Ctrl+Enter starts a new line instead.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (key->modifiers() & Qt::ControlModifier) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(watched))
            box->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    auto* button = qobject_cast<QPushButton*>(m_controls.defaultButton());
    if (button && button->isEnabled()) {
        button->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Window::present()
{
    BringToFront(this);
    for (QWidget* w : m_controls.focusOrder()) {
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            SelectWholeText(w);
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
