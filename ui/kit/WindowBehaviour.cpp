#include "ui/kit/WindowBehaviour.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace orvanta::ui {

namespace {

constexpr char kStateKeeperName[] = "orvantaStateBeforeMinimized";

// Once the window manager reports a window minimized, Qt keeps only that: a
// maximized window would come back at its normal size. So the state it had
// before is kept here, from its first showing on.
class StateBeforeMinimized final : public QObject {
public:
    explicit StateBeforeMinimized(QWidget* window)
        : QObject(window), m_state(Plain(window->windowState()))
    {
        setObjectName(QLatin1String(kStateKeeperName));
        window->installEventFilter(this);
    }

    Qt::WindowStates State() const { return m_state; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates before =
                static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const Qt::WindowStates now = static_cast<QWidget*>(watched)->windowState();
            if (!(now & Qt::WindowMinimized)) {
                m_state = Plain(now);
            } else if (!(before & Qt::WindowMinimized)) {
                m_state = Plain(before | now);
            }
        }
        return false;
    }

private:
    static Qt::WindowStates Plain(Qt::WindowStates states)
    {
        return states & ~(Qt::WindowMinimized | Qt::WindowActive);
    }

    Qt::WindowStates m_state;
};

}  // namespace

void BringToFront(QWidget* window)
{
    auto* kept = static_cast<StateBeforeMinimized*>(
        window->findChild<QObject*>(QLatin1String(kStateKeeperName), Qt::FindDirectChildrenOnly));
    if (!kept) kept = new StateBeforeMinimized(window);
    // show() leaves a minimized window where it is, out of sight.
    if (window->isMinimized()) window->setWindowState(kept->State() | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void SelectWholeText(QWidget* control)
{
    if (auto* field = qobject_cast<QLineEdit*>(control)) field->selectAll();
}

namespace {

// Qt moves between option buttons by their places on the screen, so a row
// ignores Up and Down, a column Left and Right, and neither wraps round.
class OptionArrowKeys final : public QObject {
public:
    OptionArrowKeys(QWidget* window, const QList<QWidget*>& focusOrder)
        : QObject(window), m_window(window), m_focusOrder(focusOrder)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        int step = 0;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left: step = -1; break;
            case Qt::Key_Down:
            case Qt::Key_Right: step = 1; break;
            default: return false;
        }
        auto* option = qobject_cast<QRadioButton*>(watched);
        if (!option || !option->group()) return false;
        Move(option, step);
        return true;
    }

private:
    void Move(QAbstractButton* from, int step)
    {
        QList<QAbstractButton*> buttons = from->group()->buttons();
        std::stable_sort(buttons.begin(), buttons.end(), [this](auto* a, auto* b) {
            return m_focusOrder.indexOf(a) < m_focusOrder.indexOf(b);
        });
        const qsizetype count = buttons.size();
        const qsizetype at = buttons.indexOf(from);
        for (qsizetype k = 1; k < count; ++k) {
            QAbstractButton* next = buttons[((at + step * k) % count + count) % count];
            if (!next->isEnabled() || !next->isVisibleTo(m_window)) continue;
            next->setFocus(Qt::OtherFocusReason);
            next->click();
            return;
        }
    }

    QWidget* m_window;
    QList<QWidget*> m_focusOrder;
};

}  // namespace

void InstallOptionArrowKeys(QWidget* window, const QList<QWidget*>& focusOrder)
{
    auto* keys = new OptionArrowKeys(window, focusOrder);
    for (QRadioButton* option : window->findChildren<QRadioButton*>())
        option->installEventFilter(keys);
}

}  // namespace orvanta::ui
