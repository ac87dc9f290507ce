#pragma once

#include <QList>

class QWidget;

namespace orvanta::ui {

// Shows a top-level window and makes it the one the user works in: a
// minimized window is restored (a maximized one comes back maximized), then
// raised and activated.
void BringToFront(QWidget* window);

// A text field that takes the focus when its window opens or is refilled has
// all its text selected, so that typing replaces it; other controls are left
// as they are.
void SelectWholeText(QWidget* control);

// The arrow keys in every option group of the window, as on Windows: Up and
// Left select the previous button of the group, Down and Right the next one,
// wrapping round at the ends and skipping disabled buttons. `focusOrder`
// gives the order of the buttons within each group.
void InstallOptionArrowKeys(QWidget* window, const QList<QWidget*>& focusOrder);

}  // namespace orvanta::ui
