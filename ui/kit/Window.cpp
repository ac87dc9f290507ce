#include "ui/kit/Window.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/kit/Pictures.h"
#include "ui/kit/WindowBehaviour.h"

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

// Clicks an enabled push button; false for anything else.
bool Press(QWidget* w)
{
    auto* button = qobject_cast<QPushButton*>(w);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

}  // namespace

Window::Window(const Frame& frame, Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    [[maybe_unused]] static const bool factory = (QAccessible::installFactory(&RoleOf), true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromUtf8(frame.name));
    if (frame.caption) setWindowTitle(QString::fromUtf8(frame.caption));
    setFont(WindowFont(frame.boldFont));
    if (!frame.menu.empty()) {
        BuildMenuBar(frame.menu, Px(frame.width));
        // Qt's menu bar lies inside the window; the table's controls go into a
        // child of the client area's size below it, so that their places, as
        // seen from the client area, stay those of the table.
        m_client = new QWidget(this);
        m_client->setObjectName(QStringLiteral("client"));
        m_client->setGeometry(TwipsRect(0, kMenuBarTwips, frame.width, frame.height));
    }
}

void Window::Adopt(const Frame& frame, Controls controls)
{
    const int bar = frame.menu.empty() ? 0 : kMenuBarTwips;
    m_controls = std::move(controls);
    for (QWidget* w : m_controls.All()) {
        // Left to Qt, a frame inside a frame would read as the outer frame's
        // caption; the leading spaces only make room for a mode button.
        if (auto* box = qobject_cast<QGroupBox*>(w)) box->setAccessibleName(box->title().trimmed());
        if (qobject_cast<QPlainTextEdit*>(w)) w->installEventFilter(this);
    }
    InstallOptionArrowKeys(this, m_controls.FocusOrder());
    PlaceClientArea(this, frame.left, frame.top - bar, frame.width, frame.height + bar);
}

void Window::BuildMenuBar(std::span<const MenuRow> rows, int clientWidth)
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuBar"));
    // Kept in the window on a desktop with a global menu too: the client area
    // is placed below it.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setGeometry(0, 0, clientWidth, Px(kMenuBarTwips));
    for (const MenuRow& row : rows) {
        if (!row.menu) {
            QMenu* menu = m_menuBar->addMenu(QString::fromUtf8(row.caption));
            menu->setObjectName(QString::fromUtf8(row.name));
            continue;
        }
        auto* menu = m_menuBar->findChild<QMenu*>(QString::fromUtf8(row.menu));
        if (!menu) qFatal("%s has no menu %s", qUtf8Printable(objectName()), row.menu);
        if (!row.name) {
            menu->addSeparator();
            continue;
        }
        QAction* command = menu->addAction(QString::fromUtf8(row.caption));
        command->setObjectName(QString::fromUtf8(row.name));
    }
}

QAction* Window::MenuCommand(const char* name) const
{
    QAction* command =
        m_menuBar ? m_menuBar->findChild<QAction*>(QString::fromUtf8(name)) : nullptr;
    if (!command) qFatal("%s has no menu command %s", qUtf8Printable(objectName()), name);
    return command;
}

void Window::resizeEvent(QResizeEvent* event)
{
    // The bar spans the window, as a frame's menu does; the controls keep their places.
    if (m_menuBar) m_menuBar->resize(width(), m_menuBar->height());
    QWidget::resizeEvent(event);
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
    if (Press(m_controls.DefaultButton())) return true;
    return QWidget::eventFilter(watched, event);
}

void Window::Present()
{
    BringToFront(this);
    for (QWidget* w : m_controls.FocusOrder()) {
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            SelectWholeText(w);
            break;
        }
    }
}

void Window::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused button takes Enter itself; otherwise the default button.
            if (Press(focusWidget()) || Press(m_controls.DefaultButton())) return;
            break;
        case Qt::Key_Escape:
            if (Press(m_controls.CancelButton())) return;
            break;
        case Qt::Key_F1:
            // The window's help, from wherever the focus is, as its ヘルプ button.
            if (event->modifiers() == Qt::NoModifier &&
                Press(m_controls.All().value(QStringLiteral("cmdHelp"))))
                return;
            break;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvanta::ui
