#pragma once

#include <QString>

namespace orvanta::ui {

// The one way the program shows a message box, so tests can record and
// answer them at once.
class Messages {
public:
    enum class Icon { None, Critical, Warning, Information };
    virtual ~Messages() = default;

    // Modal; returns when the user has closed the box. An empty title shows
    // the application title.
    virtual void Show(Icon icon, const QString& title, const QString& text) = 0;

    void ShowError(const QString& text) { Show(Icon::Critical, QStringLiteral("Error"), text); }
};

// The real boxes: one OK button that is also the default.
class MessageBoxes final : public Messages {
public:
    void Show(Icon icon, const QString& title, const QString& text) override;
};

}  // namespace orvanta::ui
