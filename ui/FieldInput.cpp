/*
 * Moves number text between line edits and floats, fetching the decimal separator once per call so
 * that a whole pass reads or writes with the same one.
 */
#include "ui/FieldInput.h"

#include <QLineEdit>
#include <QLocale>

#include "core/NumberText.h"
#include "ui/Messages.h"

namespace orvanta::ui {

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

// An empty list of steps succeeds without a message.
bool StoreFields(Messages& messages, std::span<const FieldStep> steps)
{
    const std::string sep = DecimalSeparator();
    for (const FieldStep& step : steps) {
        const std::string text = step.field->text().toStdString();
        const auto refuse = [&] {
            messages.ShowError(QString::fromUtf8(step.message));
            return false;
        };
        if (!core::IsNumericText(text, sep)) return refuse();
        *step.quantity = core::TextToSingle(text, sep);
        // With signTest set, -3 is refused although it is already stored; text that is no number
        // never reaches the quantity.
        if (step.signTest && *step.quantity < 0) return refuse();
    }
    return true;
}

void ShowValues(std::span<QLineEdit* const> fields, std::span<const float> values)
{
    const std::string sep = DecimalSeparator();
    // Pairs by position and counts the fields, so values must be at least as long.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        fields[k]->setText(QString::fromStdString(core::SingleToText(values[k], sep)));
    }
}

void ClearFields(std::span<QLineEdit* const> fields)
{
    for (QLineEdit* field : fields) field->clear();
}

}  // namespace orvanta::ui
