#pragma once

#include <QString>

class QWidget;

namespace orvanta::ui {

// The cash-flow window's questions and file choices, behind one seam so that
// tests answer them without a modal loop.
class CashFlowDialogs {
public:
    enum class Answer { Save, Discard, Cancel };
    virtual ~CashFlowDialogs() = default;

    // "変更を保存しますか？" with 保存 / 保存しない / キャンセル.
    virtual Answer AskSave(QWidget* parent) = 0;
    // The file to open or to save into; empty when the user cancels.
    virtual QString OpenPath(QWidget* parent, const QString& folder) = 0;
    virtual QString SavePath(QWidget* parent, const QString& suggested) = 0;
};

// The toolkit's message box and file dialogs.
class SystemCashFlowDialogs final : public CashFlowDialogs {
public:
    Answer AskSave(QWidget* parent) override;
    QString OpenPath(QWidget* parent, const QString& folder) override;
    QString SavePath(QWidget* parent, const QString& suggested) override;
};

}  // namespace orvanta::ui
