#include "ui/kit/CalcWindow.h"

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
#include "ui/kit/Messages.h"
#include "ui/kit/Pictures.h"

namespace orvanta::ui {

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

void CalcWindow::SetUp() { setWindowIcon(AppIcon()); }

void CalcWindow::Connect(const Buttons& buttons)
{
    // An edited input leaves the results beside it without their inputs.
    for (const Field& f : m_fields) {
        connect(f.edit, &QLineEdit::textChanged, this, [this, edit = f.edit] {
            if (const Field* field = FieldAt(edit); field && !ShowsResult(*field)) ClearResults();
        });
    }
    connect(buttons.cmdCalc, &QPushButton::clicked, this, &CalcWindow::OnCalc);
    connect(buttons.cmdClear, &QPushButton::clicked, this, &CalcWindow::OnClear);
    connect(buttons.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(buttons.cmdHelp, &QPushButton::clicked, this, &CalcWindow::Help);
}

bool CalcWindow::ShowsResult(const Field& f) const
{
    return f.resultElsewhere && !f.takesInput(m_state);
}

void CalcWindow::ClearResults()
{
    for (const Field& f : m_fields) {
        if (ShowsResult(f)) f.edit->clear();
    }
}

void CalcWindow::EnableFields()
{
    for (const Field& f : m_fields) {
        const bool result = ShowsResult(f);
        f.edit->setEnabled(result || f.takesInput(m_state));
        f.edit->setReadOnly(result);
    }
}

void CalcWindow::SelectorsChanged()
{
    std::vector<bool> showedResult;
    for (const Field& f : m_fields) showedResult.push_back(f.edit->isReadOnly());
    EnableFields();
    const std::string sep = DecimalSeparator();
    for (std::size_t k = 0; k < m_fields.size(); ++k) {
        const Field& f = m_fields[k];
        if (ShowsResult(f))
            f.edit->clear();
        else if (showedResult[k])
            Show(f, sep);
    }
}

void CalcWindow::Show(const Field& f, const std::string& decimalSeparator)
{
    const core::Quantity q = f.holds.Of(m_state);
    f.edit->setText(QString::fromStdString(core::SingleToText(m_state.Value(q), decimalSeparator)));
    if (f.holds.kind) {
        // The periodic field reads as the kind it shows.
        const std::string_view letter = core::QuantityName(q);
        f.edit->setAccessibleName(QStringLiteral("%1: %2").arg(
            f.label->text(), QLatin1String(letter.data(), qsizetype(letter.size()))));
    }
}

void CalcWindow::Prepare()
{
    // The stored results belong to inputs of other windows or of earlier clicks.
    EnableFields();
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) Show(f, sep);
    ClearResults();
}

void CalcWindow::ShowStoredValue(core::Quantity quantity)
{
    const std::string sep = DecimalSeparator();
    for (const Field& f : m_fields) {
        if (f.holds.Of(m_state) == quantity && !ShowsResult(f)) Show(f, sep);
    }
}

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
        if (!f.takesInput(m_state)) continue;
        const std::string text = f.edit->text().toStdString();
        float& quantity = m_state.Ref(f.holds.Of(m_state));
        const bool numeric = core::IsNumericText(text, sep);
        if (numeric) quantity = core::TextToSingle(text, sep);
        if (!numeric || (f.refuseNegative && quantity < 0)) {
            ClearResults();
            m_messages.ShowError(this, QString::fromUtf8(f.message));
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

QString CalcWindow::FieldsText() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = CaseLine();
    const bool namesKind = !text.isEmpty();
    if (namesKind) text += crlf;
    for (const Field& f : m_fields) {
        if (!f.copied(m_state)) continue;
        QString caption = f.label->text();
        if (namesKind && f.holds.kind) {
            // "年価（M/U/A）" as the kind it holds: "年価（U）".
            const std::string_view letter = core::QuantityName(f.holds.Of(m_state));
            caption = caption.section(QStringLiteral("（"), 0, 0) + QStringLiteral("（") +
                      QLatin1String(letter.data(), qsizetype(letter.size())) + QStringLiteral("）");
        }
        // Without the blanks around the number, which are those the number reader drops:
        // Unicode's spaces and separators and the ASCII controls among them.
        text += caption + QLatin1Char('\t') + f.edit->text().trimmed() + crlf;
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
    connect(menu->addAction(QStringLiteral("コピー(&C)")), &QAction::triggered, edit,
            [edit] { QGuiApplication::clipboard()->setText(edit->text()); });
    menu->addAction(QStringLiteral("すべてコピー(&A)"), this, &CalcWindow::CopyAll);
    menu->popup(globalPos);
}

}  // namespace orvanta::ui
