/*
 * Gives the calculation windows their common behaviour, driven by the field table m_fields.
 * Prepare brings the stored values into the fields; OnCalc takes the texts back into m_state and,
 * when every field it reads passes, calls Solve. Results return through SetResultText as text
 * alone. The event handlers at the end add copying of single fields and of the whole window.
 */
#include "ui/CalcWindow.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include "core/NumberText.h"
#include "ui/Messages.h"
#include "ui/Pictures.h"

namespace orvanta::ui {

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

void CalcWindow::SetUp() { setWindowIcon(AppIcon()); }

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

void CalcWindow::Show(const Field& f, const std::string& decimalSeparator)
{
    // Looked up on each call, because the quantity behind a field can change with the state.
    const core::Quantity q = f.holds.Of(m_state);
    f.edit->setText(QString::fromStdString(core::SingleToText(m_state.Value(q), decimalSeparator)));
    if (f.holds.kind) {
        // The periodic field reads as the kind it shows.
        const std::string_view letter = core::QuantityName(q);
        // The length is passed along because a string_view need not end in a null character.
        f.edit->setAccessibleName(QStringLiteral("%1: %2").arg(
            f.label->text(), QLatin1String(letter.data(), qsizetype(letter.size()))));
    }
}

// Text typed but not yet stored is overwritten.
void CalcWindow::Prepare()
{
    EnableFields();
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) Show(f, sep);
}

void CalcWindow::ShowStoredValue(core::Quantity quantity)
{
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) {
        if (f.holds.Of(m_state) == quantity) Show(f, sep);
    }
}

// Leaves m_state alone, and does nothing when no field holds the quantity now.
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
        // A skipped field keeps its stored value, whatever its text says.
        if (!f.readByCalc(m_state)) continue;
        const std::string text = f.edit->text().toStdString();
        float& quantity = m_state.Ref(f.holds.Of(m_state));
        const bool numeric = core::IsNumericText(text, sep);
        // Stored before the sign test: -5 in a field that refuses negatives is written to the
        // state, then the message appears and Solve is not reached. Text that is not a number
        // leaves the old value in place.
        if (numeric) quantity = core::TextToSingle(text, sep);
        if (!numeric || (f.refuseNegative && quantity < 0)) {
            m_messages.ShowError(this, QString::fromUtf8(f.message));
            return;
        }
    }
    Solve();
}

// Empties the texts only; the stored values stay, and the next Prepare shows them again.
void CalcWindow::OnClear()
{
    // The disabled fields too.
    for (const Field& f : m_fields) f.edit->clear();
}

QString CalcWindow::FieldsText() const
{
    QString text;
    for (const Field& f : m_fields) {
        // One line per field, label and text parted by a tab.
        text += f.label->text() + QLatin1Char('\t') + f.edit->text() + QLatin1String("\r\n");
    }
    return text;
}

void CalcWindow::CopyAll() const { QGuiApplication::clipboard()->setText(FieldsText()); }

const CalcWindow::Field* CalcWindow::FieldAt(const QObject* widget) const
{
    for (const Field& f : m_fields) {
        if (f.edit == widget) return &f;
    }
    return nullptr;
}

void CalcWindow::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C on a button, which has nothing to copy of its own.
    if (event->matches(QKeySequence::Copy)) {
        CopyAll();
        return;
    }
    Window::keyPressEvent(event);
}

// Gets a field's events only if installed on that field as its filter. True keeps the event from
// the field, false lets it through.
bool CalcWindow::eventFilter(QObject* watched, QEvent* event)
{
    const Field* field = FieldAt(watched);
    if (!field) return Window::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !field->edit->hasSelectedText()) {
        CopyAll();  // a selection copies as usual
        return true;
    }
    if (event->type() == QEvent::ContextMenu && field->edit->isEnabled()) {
        // The toolkit's edit menu, and the whole window's fields.
        QMenu* menu = field->edit->createStandardContextMenu();
        // popup() returns at once, so the menu has to outlive this call and delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(QStringLiteral("すべてコピー(&A)"), this, &CalcWindow::CopyAll);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

void CalcWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // A disabled field gets no context menu event: it comes here, and the
    // field is the one under the pointer.
    if (const Field* field = FieldAt(childAt(event->pos()))) {
        ShowFieldMenu(*field, event->globalPos());
        return;
    }
    Window::contextMenuEvent(event);
}

void CalcWindow::ShowFieldMenu(const Field& field, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QLineEdit* edit = field.edit;
    // With edit as the context object the connection ends when the field is deleted, so the lambda
    // cannot run on a dead pointer. It copies the whole text, selected or not.
    connect(menu->addAction(QStringLiteral("コピー(&C)")), &QAction::triggered, edit,
            [edit] { QGuiApplication::clipboard()->setText(edit->text()); });
    menu->addAction(QStringLiteral("すべてコピー(&A)"), this, &CalcWindow::CopyAll);
    menu->popup(globalPos);
}

}  // namespace orvanta::ui
