/*
 * Puts the cash-flow window's questions to the user through Qt's modal dialogs; each call blocks
 * until it is answered and keeps nothing for the next.
 */
#include "ui/windows/cashflow/CashFlowDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "BuildInfo.h"
#include "ui/kit/Utf8.h"

namespace orvanta::ui {
namespace {

const QString kFilter = QStringLiteral("CSV ファイル (*.csv *.txt);;すべてのファイル (*)");

}  // namespace

CashFlowDialogs::Answer SystemCashFlowDialogs::AskSave(QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, FromUtf8(kAppTitle),
                    QStringLiteral("変更を保存しますか？"), QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("保存しない"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.setObjectName(QStringLiteral("msgSaveChanges"));
    box.exec();
    // Esc and the box's close button count as the escape button, so they end in Cancel, as does
    // whatever is neither 保存 nor 保存しない.
    if (box.clickedButton() == save) return Answer::Save;
    if (box.clickedButton() == discard) return Answer::Discard;
    return Answer::Cancel;
}

QString SystemCashFlowDialogs::OpenPath(QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("開く"), folder, kFilter);
}

QString SystemCashFlowDialogs::SavePath(QWidget* parent, const QString& suggested)
{
    // A dialog object rather than getSaveFileName, which takes no default suffix: here a name
    // typed without one, such as flows, comes back as flows.csv, while flows.txt stays.
    QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"), suggested, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace orvanta::ui
