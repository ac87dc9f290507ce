/*
 * Shows a message box with a single OK button and holds the caller until the user closes it.
 */
#include "ui/Messages.h"

#include <QMessageBox>

#include "BuildInfo.h"

namespace orvanta::ui {

void MessageBoxes::Show(Icon icon, const QString& title, const QString& text)
{
    // An icon other than these three gives a box without one.
    const auto boxIcon = icon == Icon::Critical      ? QMessageBox::Critical
                         : icon == Icon::Warning     ? QMessageBox::Warning
                         : icon == Icon::Information ? QMessageBox::Information
                                                     : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title, text,
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace orvanta::ui
