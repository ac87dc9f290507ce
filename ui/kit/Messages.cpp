#include "ui/kit/Messages.h"

#include <QMessageBox>
#include <QPointer>

#include "BuildInfo.h"

namespace orvanta::ui {

void MessageBoxes::Show(QWidget* window, Icon icon, const QString& title, const QString& text)
{
    const auto boxIcon = icon == Icon::Critical      ? QMessageBox::Critical
                         : icon == Icon::Warning     ? QMessageBox::Warning
                         : icon == Icon::Information ? QMessageBox::Information
                                                     : QMessageBox::NoIcon;
    // On the heap: a window that goes while its box is open takes the box with it.
    const QPointer<QMessageBox> box =
        new QMessageBox(boxIcon, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title, text,
                        QMessageBox::Ok, window);
    // Modal to the whole program as before, not only to its window.
    box->setWindowModality(Qt::ApplicationModal);
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
    delete box.data();
}

}  // namespace orvanta::ui
