#pragma once

#include <QString>

class QWidget;

namespace orvanta::ui {

// The one way the program shows a message box, so tests can record and
// answer them at once.
class Messages {
public:
    enum class Icon { None, Critical, Warning, Information };
    virtual ~Messages() = default;

    // Modal; returns when the user has closed the box. The box belongs to
    // `window`, the window whose action it answers: centred over it and
    // without a taskbar entry of its own. A null window (one closed while its
    // action ran) leaves the box on its own. An empty title shows the
    // application title.
    virtual void Show(QWidget* window, Icon icon, const QString& title, const QString& text) = 0;

    void ShowError(QWidget* window, const QString& text)
    {
        Show(window, Icon::Critical, QStringLiteral("Error"), text);
    }
};

// The real boxes: one OK button that is also the default.
class MessageBoxes final : public Messages {
public:
    void Show(QWidget* window, Icon icon, const QString& title, const QString& text) override;
};

}  // namespace orvanta::ui
