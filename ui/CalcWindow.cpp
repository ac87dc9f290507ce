/*
 * Works the four buttons of a calculation window from m_fields, the table that UseFields fills
 * before it calls Connect. Prepare carries values from the shared state into the fields; OnCalc
 * carries them back and then hands over to the derived window's Solve. Both resolve a row's
 * quantity from the selectors as they stand at that moment.
 */
#include "ui/CalcWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/NumberText.h"
#include "ui/Messages.h"
#include "ui/Pictures.h"

namespace orvanta::ui {

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

void CalcWindow::SetUp() { setWindowIcon(AppIcon()); }

// Runs once per UseFields call; a second call with the same buttons would connect them again and
// make one click act twice.
void CalcWindow::Connect(const Buttons& buttons)
{
    connect(buttons.cmdCalc, &QPushButton::clicked, this, &CalcWindow::OnCalc);
    connect(buttons.cmdClear, &QPushButton::clicked, this, &CalcWindow::OnClear);
    connect(buttons.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(buttons.cmdHelp, &QPushButton::clicked, this, &CalcWindow::Help);
}

void CalcWindow::EnableFields()
{
    for (const Field& f : m_fields) f.edit->setEnabled(f.enabledAtOk(m_state));
}

void CalcWindow::Show(const Field& f, const std::string& separator)
{
    // A row with a kind selector settles its quantity only here, so the number and the letter in
    // the accessible name follow the selector together.
    const core::Quantity q = f.holds.Of(m_state);
    f.edit->setText(QString::fromStdString(core::SingleToText(m_state.Value(q), separator)));
    if (f.holds.kind) {
        const std::string_view letter = core::QuantityName(q);
        f.edit->setAccessibleName(QStringLiteral("%1: %2").arg(
            f.label->text(), QLatin1String(letter.data(), qsizetype(letter.size()))));
    }
}

void CalcWindow::Prepare()
{
    EnableFields();
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) Show(f, sep);
}

void CalcWindow::ShowField(const QLineEdit* edit)
{
    for (const Field& f : m_fields) {
        if (f.edit == edit) Show(f, DecimalSeparator());
    }
}

// Writes to every field that holds the quantity under the present selectors; when none does, the
// text is dropped.
void CalcWindow::SetResultText(core::Quantity quantity, const QString& text)
{
    for (const Field& f : m_fields) {
        if (f.holds.Of(m_state) == quantity) f.edit->setText(text);
    }
}

void CalcWindow::OnCalc()
{
    // Field by field in tab order: the first refusal ends the click, and the
    // values stored before it stay stored.
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) {
        if (!f.readByCalc(m_state)) continue;
        const std::string text = f.edit->text().toStdString();
        float& quantity = m_state.Ref(f.holds.Of(m_state));
        const bool numeric = core::IsNumericText(text, sep);
        if (numeric) quantity = core::TextToSingle(text, sep);
        // Typing -5 where negatives are refused leaves -5 in the state, while text that is no
        // number leaves the former value there.
        if (!numeric || (f.refuseNegative && quantity < 0)) {
            m_messages.ShowError(QString::fromUtf8(f.message));
            return;
        }
    }
    Solve();
}

void CalcWindow::OnClear()
{
    // The disabled fields too.
    for (const Field& f : m_fields) f.edit->clear();
}

}  // namespace orvanta::ui
