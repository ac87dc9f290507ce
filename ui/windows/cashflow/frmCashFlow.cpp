/*
 * Builds the cash-flow window and runs its commands: a table of amounts and counts beside three
 * rates and read-only results, with two pictures below. A calculation commits the cell being typed
 * into, reads the model, checks the limits and the rates, and then evaluates and fills the fields
 * and pictures. Changes to the table or typing in a rate come back as signals that empty the
 * results. Edits pass through the model as undo steps, and the undo stack's clean state drives the
 * title and the question before closing, starting anew or opening. Opening, saving and pasting
 * check the limits before the table or file is touched.
 */
#include "ui/windows/cashflow/frmCashFlow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>
#include <variant>

#include "core/cashflow/Amount.h"
#include "core/cashflow/Evaluate.h"
#include "platform/TextEncoding.h"
#include "ui/kit/CalcWindow.h"
#include "ui/windows/cashflow/CashFlowDialogs.h"
#include "ui/windows/cashflow/CashFlowModel.h"
#include "ui/windows/cashflow/CashFlowPictures.h"
#include "ui/kit/Messages.h"
#include "ui/kit/Utf8.h"

namespace orvanta::ui {
namespace {

namespace cf = core::cashflow;

// Shared by the frame, the table's accessible name, the title and the suggested file name, so a
// change here shows in all four.
constexpr char kCaption[] = "キャッシュフロー";

// The menu bar in the Windows manner.
constexpr Window::MenuRow kMenu[] = {
    {"mnuFile", "ファイル(&F)", nullptr},
    {"mnuFileNew", "新規(&N)", "mnuFile"},
    {"mnuFileOpen", "開く(&O)...", "mnuFile"},
    {"mnuFileSave", "保存(&S)", "mnuFile"},
    {"mnuFileSaveAs", "名前を付けて保存(&A)...", "mnuFile"},
    {nullptr, nullptr, "mnuFile"},
    {"mnuFileClose", "閉じる(&C)", "mnuFile"},
    {"mnuEdit", "編集(&E)", nullptr},
    {"mnuEditUndo", "元に戻す(&U)", "mnuEdit"},
    {"mnuEditRedo", "やり直し(&R)", "mnuEdit"},
    {"mnuEditInsert", "行を挿入(&I)", "mnuEdit"},
    {"mnuEditDelete", "行を削除(&D)", "mnuEdit"},
    {"mnuEditCopy", "コピー(&C)", "mnuEdit"},
    {"mnuEditCopyAll", "すべてコピー(&A)", "mnuEdit"},
    {"mnuEditPaste", "貼り付け(&P)", "mnuEdit"},
    {"mnuHelp", "ヘルプ(&H)", nullptr},
    {"mnuHelpHelp", "ヘルプ(&H)", "mnuHelp"},
};

constexpr Window::Frame kFrame{"frmCashFlow", kCaption, true, 1200, 900, 11400, 8400, kMenu};

// The table: Enter moves to the cell below, Delete empties the selected
// cells, and Tab leaves it for the next control.
class FlowGrid final : public QTableView {
public:
    // Both must be set before the grid receives a key: they are called without a check, and
    // calling an empty std::function throws. The window's constructor sets them right after
    // creating the grid.
    std::function<void()> moveDown, clearCells;
    using QTableView::QTableView;

    // Takes what is being typed into a cell, as Enter would, so that a command reads it.
    void TakeEdit()
    {
        // With no editor open there is nothing to take, so callers may call this freely, even
        // twice in a row as Save followed by SaveAs does.
        if (state() != QAbstractItemView::EditingState) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            // Commit comes before close: committing hands the typed text to the model, while
            // closing alone would drop it. NoHint keeps the view from opening an editor in another
            // cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The Enter key of the numeric keypad carries KeypadModifier, so that one is masked out.
        // With Shift, Ctrl or Alt held the key goes on to QTableView.
        const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            moveDown();
            return;
        }
        if (plain && event->key() == Qt::Key_Delete) {
            clearCells();
            return;
        }
        // Everything else, such as the arrows and the characters that open an editor, is left to
        // the view.
        QTableView::keyPressEvent(event);
    }
};

// Enter in a cell being typed into takes the text and moves down.
class FlowDelegate final : public QStyledItemDelegate {
public:
    // The parent owns the delegate, because setItemDelegate does not take ownership.
    FlowDelegate(std::function<void()> moveDown, QObject* parent)
        : QStyledItemDelegate(parent), m_moveDown(std::move(moveDown))
    {
    }

protected:
    // Qt installs the delegate as event filter on the editors it creates, so object is the open
    // editor. FlowGrid's own key handling does not see Enter here, because the editor has the
    // focus, which is why the key is handled in both places.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & ~Qt::KeypadModifier)) {
                auto* editor = static_cast<QWidget*>(object);
                // The text is committed and the editor closed while its cell is still the current
                // one; the move to the next cell comes last.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_moveDown();
                // Returning true ends the key here, so neither the editor nor the base class
                // handles Enter a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_moveDown;
};

// A one-line or multi-line field's text, read-only when asked.
void SetText(QWidget* field, const QString& text, bool readOnly = false)
{
    // The flag can turn read-only on but not off. ClearResults therefore calls this without it and
    // the result fields stay read-only. A widget of another type is left alone.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
        if (readOnly) line->setReadOnly(true);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->setPlainText(text);
        if (readOnly) memo->setReadOnly(true);
    }
}

// The wait cursor while 計　算 runs.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it even when the calculation leaves by an exception, and copying is deleted because a
    // copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The commands read the table: a cell being typed into counts as typed.
void TakeEdit(QTableView* grid) { static_cast<FlowGrid*>(grid)->TakeEdit(); }

}  // namespace

// The places are those of the first opening; a layout keeps them as the
// window is resized.
const ControlRow<frmCashFlow::Ui> frmCashFlow::kRows[] = {
    {"lblRate", Kind::Label, "利率（i）", nullptr, 5640, 120, 1800, 255, 0, kPlain, &Ui::lblRate,
     "txtRate"},
    {"txtRate", Kind::Edit, nullptr, nullptr, 7560, 120, 3600, 270, 1, kPlain, &Ui::txtRate},
    {"lblFinance", Kind::Label, "借入利率", nullptr, 5640, 480, 1800, 255, 2, kPlain,
     &Ui::lblFinance, "txtFinance"},
    {"txtFinance", Kind::Edit, nullptr, nullptr, 7560, 480, 3600, 270, 3, kPlain, &Ui::txtFinance},
    {"lblReinvest", Kind::Label, "再投資利率", nullptr, 5640, 840, 1800, 255, 4, kPlain,
     &Ui::lblReinvest, "txtReinvest"},
    {"txtReinvest", Kind::Edit, nullptr, nullptr, 7560, 840, 3600, 270, 5, kPlain,
     &Ui::txtReinvest},
    {"lblNpv", Kind::Label, "正味現価", nullptr, 5640, 1320, 1800, 255, 6, kPlain, &Ui::lblNpv,
     "txtNpv"},
    {"txtNpv", Kind::Edit, nullptr, nullptr, 7560, 1320, 3600, 270, 7, kPlain, &Ui::txtNpv},
    {"lblNav", Kind::Label, "正味年価", nullptr, 5640, 1680, 1800, 255, 8, kPlain, &Ui::lblNav,
     "txtNav"},
    {"txtNav", Kind::Edit, nullptr, nullptr, 7560, 1680, 3600, 270, 9, kPlain, &Ui::txtNav},
    {"lblNfv", Kind::Label, "正味終価", nullptr, 5640, 2040, 1800, 255, 10, kPlain, &Ui::lblNfv,
     "txtNfv"},
    {"txtNfv", Kind::Edit, nullptr, nullptr, 7560, 2040, 3600, 270, 11, kPlain, &Ui::txtNfv},
    {"lblIrr", Kind::Label, "内部収益率", nullptr, 5640, 2400, 1800, 255, 12, kPlain, &Ui::lblIrr,
     "txtIrr"},
    {"txtIrr", Kind::Memo, nullptr, nullptr, 7560, 2400, 3600, 810, 13, kPlain, &Ui::txtIrr},
    {"lblMirr", Kind::Label, "修正内部収益率", nullptr, 5640, 3300, 1800, 255, 14, kPlain,
     &Ui::lblMirr, "txtMirr"},
    {"txtMirr", Kind::Edit, nullptr, nullptr, 7560, 3300, 3600, 270, 15, kPlain, &Ui::txtMirr},
    {"lblPayback", Kind::Label, "回収期間", nullptr, 5640, 3660, 1800, 255, 16, kPlain,
     &Ui::lblPayback, "txtPayback"},
    {"txtPayback", Kind::Edit, nullptr, nullptr, 7560, 3660, 3600, 270, 17, kPlain,
     &Ui::txtPayback},
    {"lblDiscPayback", Kind::Label, "割引回収期間", nullptr, 5640, 4020, 1800, 255, 18, kPlain,
     &Ui::lblDiscPayback, "txtDiscPayback"},
    {"txtDiscPayback", Kind::Edit, nullptr, nullptr, 7560, 4020, 3600, 270, 19, kPlain,
     &Ui::txtDiscPayback},
    {"lblPi", Kind::Label, "収益性指数", nullptr, 5640, 4380, 1800, 255, 20, kPlain, &Ui::lblPi,
     "txtPi"},
    {"txtPi", Kind::Edit, nullptr, nullptr, 7560, 4380, 3600, 270, 21, kPlain, &Ui::txtPi},
    {"lblNote", Kind::Label, nullptr, nullptr, 5640, 4740, 5520, 495, -1, kPlain, &Ui::lblNote},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 5640, 5340, 1695, 375, 22, kDefault, &Ui::cmdCalc},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 7560, 5340, 1695, 375, 23, kPlain, &Ui::cmdHelp},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 9480, 5340, 1695, 375, 24, kPlain, &Ui::cmdClose},
    {"fraFlow", Kind::Frame, "キャッシュフロー図", nullptr, 120, 5880, 5520, 2400, -1, kPlain,
     &Ui::fraFlow},
    {"fraProfile", Kind::Frame, "正味現価の図", nullptr, 5760, 5880, 5520, 2400, -1, kPlain,
     &Ui::fraProfile},
};

// Members are initialised in the order the class declares them, so m_separator must stay declared
// above m_model, which is built from it. In the body, the grid, the pictures and m_fields must
// exist before BuildLayout places them.
frmCashFlow::frmCashFlow(Messages& messages, CashFlowDialogs& dialogs, Requests& requests,
                         const QString& rateText)
    : Window(kFrame, kRows),
      m_messages(messages),
      m_dialogs(dialogs),
      m_requests(requests),
      m_separator(DecimalSeparator()),
      m_ui(Handles(kRows)),
      m_model(new CashFlowModel(m_separator, this)),
      m_grid(nullptr),
      m_flow(nullptr),
      m_profile(nullptr)
{
    setWindowIcon(AppIcon());
    // Held as a FlowGrid to set its callbacks, then stored as the plain view. The free function
    // TakeEdit casts m_grid back with static_cast, so m_grid must not be given another kind of
    // view.
    auto* grid = new FlowGrid(ClientArea());
    grid->moveDown = [this] { MoveDown(); };
    grid->clearCells = [this] { ClearCells(); };
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("grdFlow"));
    m_grid->setAccessibleName(FromUtf8(kCaption));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new FlowDelegate([this] { MoveDown(); }, m_grid));
    m_grid->setTabKeyNavigation(false);
    // A typed character starts editing at once, and a single click just selects.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A current cell from the start gives the keys and the row commands a row to work on.
    m_grid->setCurrentIndex(m_model->index(0, CashFlowModel::kAmount));

    m_flow = new FlowPicture(m_ui.fraFlow);
    m_flow->setAccessibleName(m_ui.fraFlow->accessibleName());
    m_profile = new ProfilePicture(m_ui.fraProfile);
    m_profile->setAccessibleName(m_ui.fraProfile->accessibleName());

    // The rates and the results in tab order, each named by its label.
    for (const ControlRow<Ui>& row : kRows) {
        // Only labels with a buddy enter m_fields. Its order is that of kRows, and kRateFields
        // marks where the rates end and the results begin, so the labels of the rates must stay
        // first in kRows.
        if (row.buddy)
            m_fields.push_back(
                {AllControls().Get<QLabel>(row.name), AllControls().Get<QWidget>(row.buddy)});
    }
    // From kRateFields on the fields are results: empty and read-only. A rate moved behind that
    // index would become read-only here and be wiped by ClearResults.
    for (std::size_t k = kRateFields; k < m_fields.size(); ++k)
        SetText(m_fields[k].second, {}, true);
    m_ui.txtIrr->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui.txtIrr->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ui.lblNote->setWordWrap(true);
    m_ui.lblNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The three rates start from the same text, and each can then be changed on its own.
    for (QLineEdit* rate : {m_ui.txtRate, m_ui.txtFinance, m_ui.txtReinvest})
        rate->setText(rateText);
    // Ctrl+C in a field without a selection copies the whole window, as in
    // the calculation windows.
    for (QWidget* field : AllControls().FocusOrder()) {
        if (qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field))
            field->installEventFilter(this);
    }
    // The table comes first in the Tab order.
    QWidget::setTabOrder(m_grid, m_ui.txtRate);

    // Needs the grid, both pictures and the filled m_fields, so it cannot move further up.
    BuildLayout();
    ConnectMenu();
    connect(m_ui.cmdCalc, &QPushButton::clicked, this, &frmCashFlow::OnCalc);
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui.cmdHelp, &QPushButton::clicked, this, [this] { m_requests.ShowCashFlowHelp(); });
    // The stack signals when it passes into or out of the clean state, for example when undo
    // returns to the saved table, and the modified mark follows.
    connect(&m_model->History(), &QUndoStack::cleanChanged, this, &frmCashFlow::UpdateTitle);
    // What was shown no longer belongs to the table once it changes.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { ClearResults(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { ClearResults(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { ClearResults(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ClearResults(); });
    // textEdited fires for the user's changes but not for setText, so filling a rate from code
    // leaves the results alone.
    for (QLineEdit* rate : {m_ui.txtRate, m_ui.txtFinance, m_ui.txtReinvest})
        connect(rate, &QLineEdit::textEdited, this, [this] { ClearResults(); });
    // No signal has come from the model yet, so the first picture and the first title are made by
    // hand.
    ShowFlowPicture();
    UpdateTitle();
}

frmCashFlow::~frmCashFlow()
{
    // The table goes with the window's children, after this part of the
    // window: nothing it says on the way may reach here.
    m_model->History().disconnect();
    // Without arguments this cuts every connection of the model, the table view's included, so the
    // view stops following the model from here on.
    m_model->disconnect();
}

// Places widgets that already exist: the table beside a panel of fields, and the two pictures
// underneath. It relies on the order of m_fields for the rows of the panel.
void frmCashFlow::BuildLayout()
{
    const Ui& ui = m_ui;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The menu bar is not an item of the layout; setMenuBar keeps room for it above the client
    // area.
    outer->setMenuBar(MenuBar());
    outer->addWidget(ClientArea());

    auto* panel = new QGridLayout;
    panel->setHorizontalSpacing(8);
    panel->setVerticalSpacing(5);
    // Runs on through the fields, the note and the buttons, so a row put in between shifts those
    // after it without any renumbering.
    int row = 0;
    for (const auto& [label, field] : m_fields) {
        // An empty row is used up before the first result. With three rates in rows 0 to 2, row 3
        // is the gap and the first result stands in row 4.
        if (field == m_fields[kRateFields].second)
            panel->setRowMinimumHeight(row++, 6);  // the rates, then the results
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The field beside this label is three lines high, so the label is aligned with its first
        // line instead of its middle.
        panel->addWidget(label, row, 0, label == ui.lblIrr ? Qt::AlignTop : Qt::Alignment());
        // The width that kRows gives the field serves as its minimum here.
        field->setMinimumWidth(Px(3600));
        panel->addWidget(field, row++, 1);
    }
    // Room for several rates of return, one a line; further ones are reached with the scroll bar.
    ui.txtIrr->setFixedHeight(ui.txtNpv->sizeHint().height() * 3);
    // A note of two or three sentences, wrapped.
    ui.lblNote->setMinimumHeight(ui.lblNote->fontMetrics().lineSpacing() * 4);
    ui.lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->addWidget(ui.lblNote, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ui.cmdCalc, ui.cmdHelp, ui.cmdClose}) {
        button->setMinimumSize(Px(1695), Px(375));
        buttons->addWidget(button);
    }
    panel->addLayout(buttons, row++, 0, 1, 2);
    // By now row is one past the last one used. This empty row takes the spare height, so the
    // fields stay together at the top when the window grows.
    panel->setRowStretch(row, 1);

    auto* top = new QHBoxLayout;
    m_grid->setMinimumWidth(Px(5400));
    // The table has stretch 1 and the panel 0, so extra width goes to the table.
    top->addWidget(m_grid, 1);
    top->addLayout(panel, 0);

    auto* pictures = new QHBoxLayout;
    for (auto [frame, picture] : {std::pair<QGroupBox*, QWidget*>{ui.fraFlow, m_flow},
                                  std::pair<QGroupBox*, QWidget*>{ui.fraProfile, m_profile}}) {
        auto* inside = new QVBoxLayout(frame);
        inside->setContentsMargins(6, 4, 6, 6);
        inside->addWidget(picture);
        pictures->addWidget(frame, 1);
    }

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(Px(120), Px(120), Px(120), Px(120));
    client->setSpacing(Px(120));
    // The upper part and the pictures share the height three to two.
    client->addLayout(top, 3);
    client->addLayout(pictures, 2);
}

void frmCashFlow::ConnectMenu()
{
    // UnknownKey stands for no shortcut, and a null run for a command connected by hand below the
    // loop.
    struct Command {
        const char* name;
        QKeySequence::StandardKey key;
        // The type takes void, non-const methods without arguments. Save and SaveAs return bool
        // and CopyAll is const, so their pointers do not fit and their rows hold nullptr.
        void (frmCashFlow::*run)();
    };
    const Command commands[] = {
        {"mnuFileNew", QKeySequence::New, &frmCashFlow::NewDocument},
        {"mnuFileOpen", QKeySequence::Open, &frmCashFlow::OpenDocument},
        {"mnuFileSave", QKeySequence::Save, nullptr},
        {"mnuFileSaveAs", QKeySequence::SaveAs, nullptr},
        {"mnuFileClose", QKeySequence::Close, nullptr},
        {"mnuEditUndo", QKeySequence::Undo, nullptr},
        {"mnuEditRedo", QKeySequence::Redo, nullptr},
        {"mnuEditInsert", QKeySequence::UnknownKey, &frmCashFlow::InsertRow},
        {"mnuEditDelete", QKeySequence::UnknownKey, &frmCashFlow::DeleteRows},
        {"mnuEditCopy", QKeySequence::Copy, &frmCashFlow::Copy},
        {"mnuEditCopyAll", QKeySequence::UnknownKey, nullptr},
        {"mnuEditPaste", QKeySequence::Paste, &frmCashFlow::Paste},
        {"mnuHelpHelp", QKeySequence::HelpContents, nullptr},
    };
    for (const Command& command : commands) {
        // The name ties the command to its entry in kMenu, so the two tables must spell it alike.
        QAction* action = MenuCommand(command.name);
        // Given a standard key, setShortcuts installs the platform's whole list of bindings for
        // it, not just the first.
        if (command.key != QKeySequence::UnknownKey) action->setShortcuts(command.key);
        if (command.run) connect(action, &QAction::triggered, this, command.run);
    }
    // The commands that return a result or belong to another object.
    connect(MenuCommand("mnuFileSave"), &QAction::triggered, this, [this] { Save(); });
    connect(MenuCommand("mnuFileSaveAs"), &QAction::triggered, this, [this] { SaveAs(); });
    connect(MenuCommand("mnuFileClose"), &QAction::triggered, this, &QWidget::close);
    connect(MenuCommand("mnuEditUndo"), &QAction::triggered, &m_model->History(),
            &QUndoStack::undo);
    connect(MenuCommand("mnuEditRedo"), &QAction::triggered, &m_model->History(),
            &QUndoStack::redo);
    connect(MenuCommand("mnuEditCopyAll"), &QAction::triggered, this, &frmCashFlow::CopyAll);
    connect(MenuCommand("mnuHelpHelp"), &QAction::triggered, this,
            [this] { m_requests.ShowCashFlowHelp(); });
    connect(&m_model->History(), &QUndoStack::canUndoChanged, MenuCommand("mnuEditUndo"),
            &QAction::setEnabled);
    connect(&m_model->History(), &QUndoStack::canRedoChanged, MenuCommand("mnuEditRedo"),
            &QAction::setEnabled);
    // The stack signals changes only, so the state it starts in, with nothing to undo or redo, has
    // to be set here.
    MenuCommand("mnuEditUndo")->setEnabled(false);
    MenuCommand("mnuEditRedo")->setEnabled(false);
}

void frmCashFlow::Present()
{
    // The base class goes first, so that the focus set below is the one that remains: the table,
    // with no text marked in the rate.
    Window::Present();
    m_ui.txtRate->deselect();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- 計　算

void frmCashFlow::Refuse(std::string_view message, QWidget* focus)
{
    m_messages.ShowError(this, FromUtf8(message));
    // Set after the message, so the user returns to the place at fault.
    focus->setFocus(Qt::OtherFocusReason);
    // A rate is selected whole, so typing replaces it. The grid is no QLineEdit and just gets the
    // focus.
    if (auto* field = qobject_cast<QLineEdit*>(focus)) field->selectAll();
}

// The refusal's row and column count from 0, as the model's do. Row 4 is reported as 5 行目 while
// the current cell is set with the 4 unchanged.
void frmCashFlow::RefuseCell(const CellRefusal& refusal)
{
    // Rows count from 1, as the table shows them.
    const QString text =
        QStringLiteral("%1 行目の%2").arg(refusal.row + 1).arg(FromUtf8(refusal.message));
    m_messages.ShowError(this, text);
    m_grid->setCurrentIndex(m_model->index(refusal.row, refusal.column));
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Checks the cells, then the limits, then the rates in tab order, and stops at the first fault
// with one message. The result fields are filled only after all of these have passed.
void frmCashFlow::OnCalc()
{
    // Must come before Read, or the calculation would use the cell's old text. If it changes the
    // table, the model's signal has emptied the old results by the time this returns.
    TakeEdit(m_grid);
    const auto read = m_model->Read();
    // Read gives either the refusal of a cell or the rows; the std::get below relies on this
    // return.
    if (const auto* refusal = std::get_if<CellRefusal>(&read)) {
        RefuseCell(*refusal);
        return;
    }
    const auto& rows = std::get<std::vector<cf::Row>>(read);
    // Nothing to calculate: the first amount is what is missing.
    if (rows.empty()) {
        // An empty table reads as no rows instead of a refusal, so one is made up for row 0, which
        // also puts the cursor in the first amount.
        RefuseCell({0, CashFlowModel::kAmount, cf::kAmountNotNumber});
        return;
    }
    if (const auto limit = cf::CheckLimits(rows)) {
        Refuse(limit->Text(), m_grid);
        return;
    }
    // Ties a field to the member of Rates it fills and to its three messages, so another rate
    // would need just one more entry below.
    struct RateField {
        QLineEdit* field;
        cf::Decimal cf::Rates::*rate;
        std::string_view notNumber, tooManyDigits, notAboveMinusOne;
    };
    const RateField fields[] = {
        {m_ui.txtRate, &cf::Rates::rate, cf::kRateNotNumber, cf::kRateTooManyDigits,
         cf::kRateNotAboveMinusOne},
        {m_ui.txtFinance, &cf::Rates::finance, cf::kFinanceNotNumber, cf::kFinanceTooManyDigits,
         cf::kFinanceNotAboveMinusOne},
        {m_ui.txtReinvest, &cf::Rates::reinvest, cf::kReinvestNotNumber, cf::kReinvestTooManyDigits,
         cf::kReinvestNotAboveMinusOne},
    };
    cf::Rates rates;
    for (const RateField& f : fields) {
        // This read is the rate's and hides the table's read of the same name inside the loop;
        // rows still refers to the outer one.
        const auto read = cf::ReadRateWithFault(f.field->text().toStdString(), m_separator);
        if (!read.value || !cf::IsAboveMinusOne(*read.value)) {
            // A value that was read can only have failed the bound, so it gets that message;
            // without a value the fault decides between too many digits and not a number. The
            // bound matters because discounting divides by powers of 1 + i, which is zero at a
            // rate of -1.
            Refuse(read.value                                      ? f.notAboveMinusOne
                   : read.fault == cf::NumberFault::kTooManyDigits ? f.tooManyDigits
                                                                   : f.notNumber,
                   f.field);
            return;
        }
        rates.*f.rate = *read.value;
    }

    cf::Results results;
    {
        // The braces end the wait cursor as soon as Evaluate returns, before the fields are
        // filled.
        const WaitCursor wait;
        results = cf::Evaluate(rows, rates, m_separator);
    }
    // The pointers refer into results, which outlives this table.
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {m_ui.txtNpv, &results.npv},         {m_ui.txtNav, &results.nav},
        {m_ui.txtNfv, &results.nfv},         {m_ui.txtMirr, &results.mirr},
        {m_ui.txtPayback, &results.payback}, {m_ui.txtDiscPayback, &results.discPayback},
        {m_ui.txtPi, &results.pi},
    };
    for (const auto& [field, text] : texts) field->setText(FromUtf8(*text));
    QStringList irr;
    for (const std::string_view line : cf::IrrLines(results)) irr << FromUtf8(line);
    // One rate of return a line. CopyText splits the field at the same line breaks, so the
    // separator must stay the same in both.
    m_ui.txtIrr->setPlainText(irr.join(QLatin1Char('\n')));
    m_ui.lblNote->setText(FromUtf8(results.note));
    // Both pictures get the rows that were evaluated, so they agree with the figures beside them.
    m_flow->SetRows(rows);
    // The label carries the rate as it was read, written out again with the user's separator, and
    // not the text as typed.
    m_profile->SetProfile(rows, results, rates.rate,
                          FromUtf8(cf::DecimalToText(rates.rate, m_separator)));
}

// Runs on each change signal of the model and on typing in a rate. The rates, being before
// kRateFields, keep their text.
void frmCashFlow::ClearResults()
{
    for (std::size_t k = kRateFields; k < m_fields.size(); ++k) SetText(m_fields[k].second, {});
    m_ui.lblNote->clear();
    m_profile->Clear();
    // The arrows depend on the table alone and can be drawn again at once, while the profile needs
    // a calculation and stays empty until the next one.
    ShowFlowPicture();
}

void frmCashFlow::ShowFlowPicture()
{
    // The arrows follow the table while every row of it reads.
    const auto read = m_model->Read();
    const auto* rows = std::get_if<std::vector<cf::Row>>(&read);
    // A cell that does not read, or a table beyond the limits, gives an empty list and so the bare
    // axis, instead of arrows left over from an earlier table.
    m_flow->SetRows(rows && !cf::CheckLimits(*rows) ? *rows : std::vector<cf::Row>{});
}

// ---- The document

void frmCashFlow::UpdateTitle()
{
    const QString caption = FromUtf8(kCaption);
    // A "[*]" of the name itself is written twice, which the title shows once.
    const QString name =
        QFileInfo(m_path).fileName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // Qt replaces [*] with the modified mark while the window is modified and with nothing
    // otherwise. A changed flow.csv can thus show as "flow.csv* - キャッシュフロー", and a new table shows
    // the caption alone.
    setWindowTitle(m_path.isEmpty() ? caption + QStringLiteral("[*]")
                                    : name + QStringLiteral("[*] - ") + caption);
    // Follows setWindowTitle because Qt looks for the [*] placeholder in the title when the flag
    // is set.
    setWindowModified(!m_model->History().isClean());
}

// True means the caller may replace or close the table. Answering Save counts only if the file was
// really written: a cancelled file choice, a refused cell or a failed write gives false and the
// table stays.
bool frmCashFlow::MayDiscard()
{
    // Text still in an editor is not on the undo stack yet. Without this the table could pass for
    // unchanged and the typing be lost without a question.
    TakeEdit(m_grid);
    if (m_model->History().isClean()) return true;
    switch (m_dialogs.AskSave(this)) {
        case CashFlowDialogs::Answer::Save: return Save();
        case CashFlowDialogs::Answer::Discard: return true;
        case CashFlowDialogs::Answer::Cancel: return false;
    }
    // Reached only by a value outside the three answers, and treated like Cancel.
    return false;
}

// The button and the menu command reach this through QWidget::close, so the question is asked in
// one place.
void frmCashFlow::closeEvent(QCloseEvent* event)
{
    if (!MayDiscard()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    // Answered once: a second close on the way out asks no more.
    m_model->History().setClean();
    Window::closeEvent(event);
}

void frmCashFlow::NewDocument()
{
    if (!MayDiscard()) return;
    m_path.clear();
    // The model's reset signal empties the results and the pictures on the way.
    m_model->Reset({});
    // Called outright because a stack that was clean already sends no cleanChanged, though the
    // file name has gone from the title.
    UpdateTitle();
    m_grid->setCurrentIndex(m_model->index(0, CashFlowModel::kAmount));
    m_grid->setFocus(Qt::OtherFocusReason);
}

void frmCashFlow::OpenDocument()
{
    // Asked before the file choice. If the user discards and then cancels the choice, the table is
    // still there unchanged, since nothing is replaced before OpenFile.
    if (!MayDiscard()) return;
    // Starts in the folder of the present file. A save during the question above may just have set
    // that path.
    const QString path =
        m_dialogs.OpenPath(this, m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath());
    if (!path.isEmpty()) OpenFile(path);
}

// Asks nothing about unsaved changes; OpenDocument has done so before. The file is read, decoded,
// parsed and checked first, so every return of false leaves the table, the path and the title as
// they were.
bool frmCashFlow::OpenFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_messages.ShowError(this, QStringLiteral("%1 を開けません。").arg(name));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The view refers to the memory of bytes, which lives to the end of the method.
    const auto text =
        platform::FileTextToUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!text) {
        m_messages.ShowError(this, QStringLiteral("%1 は文字を読めないファイルです。").arg(name));
        return false;
    }
    // Files are written with a point whatever the user's separator.
    const auto read = cf::ReadTable(*text);
    if (const auto* error = std::get_if<cf::TableError>(&read)) {
        m_messages.ShowError(this, FromUtf8(error->Text()));
        return false;
    }
    const auto& rows = std::get<std::vector<cf::Row>>(read);
    if (const auto limit = cf::CheckLimits(rows)) {
        m_messages.ShowError(this, FromUtf8(limit->Text()));
        return false;
    }
    m_model->Reset(m_model->TextsOf(rows));
    // Made absolute, so a later save goes to the same file even if the working directory changes.
    m_path = QFileInfo(path).absoluteFilePath();
    UpdateTitle();
    m_grid->setCurrentIndex(m_model->index(0, CashFlowModel::kAmount));
    return true;
}

// True only when the file has been written, which MayDiscard relies on. A table without a path yet
// goes to SaveAs.
bool frmCashFlow::Save()
{
    TakeEdit(m_grid);
    return m_path.isEmpty() ? SaveAs() : WriteFile(m_path);
}

bool frmCashFlow::SaveAs()
{
    // The menu also calls this directly, without passing through Save.
    TakeEdit(m_grid);
    const QString suggested =
        m_path.isEmpty() ? FromUtf8(kCaption) + QStringLiteral(".csv") : m_path;
    const QString path = m_dialogs.SavePath(this, suggested);
    // An empty path is a cancelled choice and counts as not saved.
    return !path.isEmpty() && WriteFile(path);
}

// Callers take the open edit first, since Read sees just what the model holds. The path changes
// only after success, so a failed save under a new name leaves the window on its old file.
bool frmCashFlow::WriteFile(const QString& path)
{
    const auto read = m_model->Read();
    if (const auto* refusal = std::get_if<CellRefusal>(&read)) {
        RefuseCell(*refusal);
        return false;
    }
    // A file beyond the limits would be refused when opened again.
    const auto& rows = std::get<std::vector<cf::Row>>(read);
    if (const auto limit = cf::CheckLimits(rows)) {
        Refuse(limit->Text(), m_grid);
        return false;
    }
    // Written without a separator argument, matching the ReadTable call in OpenFile. The two must
    // change together, or saved files would no longer open.
    const std::string text = cf::WriteTable(rows);
    // Written beside the old file and put in its place only when complete, so
    // a failure leaves the old one as it was.
    QSaveFile file(path);
    // The steps run in order and stop at the first failure; a short write counts as one. If commit
    // is not reached, QSaveFile throws its temporary file away.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
                         file.commit();
    if (!written) {
        m_messages.ShowError(this, 
            QStringLiteral("%1 を保存できません。").arg(QFileInfo(path).fileName()));
        return false;
    }
    // Set before setClean, because that can signal cleanChanged and run UpdateTitle, which needs
    // the new name.
    m_path = QFileInfo(path).absoluteFilePath();
    m_model->History().setClean();
    // Needed as well as the signal: saving an unchanged table under a new name leaves the stack
    // clean and sends none.
    UpdateTitle();
    return true;
}

// ---- Editing the table

void frmCashFlow::MoveDown()
{
    // The last row is the end: with 5 rows, row 3 goes to 4 and row 4 stays. Without a current
    // cell the index gives -1 for both, which becomes row 0, column 1.
    const QModelIndex current = m_grid->currentIndex();
    const int row = std::min(current.row() + 1, m_model->rowCount() - 1);
    m_grid->setCurrentIndex(m_model->index(row, std::max(current.column(), 1)));
}

void frmCashFlow::InsertRow()
{
    TakeEdit(m_grid);
    const QModelIndex current = m_grid->currentIndex();
    const int row = std::max(current.row(), 0);
    // Removes no rows and puts an empty one above the current row, as one undo step.
    m_model->Splice(row, 0, {FlowTexts{}}, QStringLiteral("行を挿入"));
    // Names the new row outright, so the cursor does not depend on where the view leaves it after
    // the insertion. Only the column is still taken from the old index.
    m_grid->setCurrentIndex(m_model->index(row, std::max(current.column(), 1)));
}

void frmCashFlow::DeleteRows()
{
    TakeEdit(m_grid);
    // The rows that the selection touches, or the current row; the empty row
    // at the end stays.
    std::set<int> rows;
    // A row with both cells selected appears twice among the indexes; the set keeps it once and in
    // ascending order.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty() && m_grid->currentIndex().isValid()) rows.insert(m_grid->currentIndex().row());
    const int size = static_cast<int>(m_model->Rows().size());
    // Drops indexes from size on, which the model does not hold as rows. With 4 rows held, {2, 3,
    // 4} becomes {2, 3}.
    rows.erase(rows.lower_bound(size), rows.end());
    if (rows.empty()) return;
    const QModelIndex current = m_grid->currentIndex();
    // One step for the whole selection, from the bottom up, a run of rows a splice:
    // a row at a time would read the table again for each.
    m_model->History().beginMacro(QStringLiteral("行を削除"));
    // For rows {1, 2, 5} the first pass splices 1 row at 5 and the second 2 rows at 1. Going
    // upwards, a removal does not shift the rows still to be removed. The inner condition also
    // moves the iterator on, so the outer loop needs no step.
    for (auto it = rows.rbegin(); it != rows.rend();) {
        const int last = *it;
        int first = last;
        while (++it != rows.rend() && *it == first - 1) --first;
        m_model->Splice(first, last - first + 1, {}, QStringLiteral("行を削除"));
    }
    m_model->History().endMacro();
    // The cursor goes to the topmost removed place, or to the last row if the table is now shorter
    // than that.
    m_grid->setCurrentIndex(m_model->index(std::min(*rows.begin(), m_model->rowCount() - 1),
                                           std::max(current.column(), 1)));
}

void frmCashFlow::ClearCells()
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // Starting values beyond both ends, so the first index replaces them.
    int first = m_model->rowCount(), last = -1;
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    // Leaves out the empty row at the end. With 4 rows held and rows 2 to 4 selected, last becomes
    // 3 and two rows are replaced. If just the empty row is selected, last falls below first and
    // no undo step is made.
    last = std::min(last, static_cast<int>(m_model->Rows().size()) - 1);
    if (last < first) return;
    // Copies the whole rows, so unselected cells in them keep their text, and the single splice
    // undoes in one step.
    std::vector<FlowTexts> rows(m_model->Rows().begin() + first,
                                m_model->Rows().begin() + last + 1);
    for (const QModelIndex& index : selected) {
        if (index.row() > last) continue;
        FlowTexts& texts = rows[index.row() - first];
        if (index.column() == CashFlowModel::kAmount) texts.amount.clear();
        if (index.column() == CashFlowModel::kCount) texts.count.clear();
    }
    m_model->Splice(first, last - first + 1, std::move(rows), QStringLiteral("削除"));
}

// Overwrites rows from the current one down and adds those that do not fit. The clipboard is
// parsed and the resulting table checked before the one splice, so a refused paste changes nothing
// beyond taking the open edit.
void frmCashFlow::Paste()
{
    TakeEdit(m_grid);
    QString text = QApplication::clipboard()->text();
    // The program's own copy holds the table, an empty line, then the
    // results: the table is the part before that line.
    static const QString header = QStringLiteral("金額\t回数");
    if (text.startsWith(header)) {
        static const QRegularExpression emptyLine(QStringLiteral("\r?\n\r?\n"));
        // The first empty line ends the table. If there is none, indexOf gives -1 and the text is
        // kept whole.
        const qsizetype end = text.indexOf(emptyLine);
        if (end >= 0) text.truncate(end);
    }
    const int first = std::max(m_grid->currentIndex().row(), 0);
    // Read with the user's separator, unlike a file, since the text is likely to come from the
    // screen or another program.
    const auto read = cf::ReadTable(text.toStdString(), m_separator);
    if (const auto* error = std::get_if<cf::TableError>(&read)) {
        m_messages.ShowError(this, FromUtf8(error->Text()));
        // The cell the bad one would have filled, or the nearest one the table has; a limit
        // names no cell.
        if (error->line > 0) {
            // The error's row counts from the start of the pasted text, so first is added to reach
            // the table's row.
            const int row = std::min(first + error->row, m_model->rowCount() - 1);
            const int column = std::min(CashFlowModel::kAmount + error->column,
                                        static_cast<int>(CashFlowModel::kCount));
            m_grid->setCurrentIndex(m_model->index(row, column));
        }
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto& rows = std::get<std::vector<cf::Row>>(read);
    if (rows.empty()) return;
    const int size = static_cast<int>(m_model->Rows().size());
    // Pasting 4 rows at row 3 of 5 replaces 2 and adds 2, which makes 5 - 2 + 4 = 7. On the empty
    // row at the end nothing is replaced and all are added.
    const int replaced = std::min(static_cast<int>(rows.size()), std::max(size - first, 0));
    // The table as it would be, within the limits, before anything changes: its rows counted
    // even where a cell of it does not read, its periods where every cell does.
    if (size - replaced + static_cast<int>(rows.size()) > cf::kMaxRows) {
        Refuse(cf::TableError{0, cf::kTooManyRows}.Text(), m_grid);
        return;
    }
    const auto before = m_model->Read();
    if (const auto* current = std::get_if<std::vector<cf::Row>>(&before)) {
        // Puts together the rows above, the pasted ones and the rows left below. Pasting 2 rows at
        // row 1 of 5 keeps row 0 and rows 3 and 4. The min keeps the range inside current where
        // Read gives fewer rows than first.
        std::vector<cf::Row> after(
            current->begin(), current->begin() + std::min<std::size_t>(first, current->size()));
        after.insert(after.end(), rows.begin(), rows.end());
        if (first + static_cast<int>(rows.size()) < static_cast<int>(current->size()))
            after.insert(after.end(), current->begin() + first + rows.size(), current->end());
        if (const auto limit = cf::CheckLimits(after)) {
            Refuse(limit->Text(), m_grid);
            return;
        }
    }
    m_model->Splice(first, replaced, m_model->TextsOf(rows), QStringLiteral("貼り付け"));
    m_grid->setCurrentIndex(m_model->index(first, CashFlowModel::kAmount));
    // Selected after the current cell is set, because setCurrentIndex changes the selection
    // itself.
    m_grid->selectionModel()->select(
        QItemSelection(
            m_model->index(first, CashFlowModel::kAmount),
            m_model->index(first + static_cast<int>(rows.size()) - 1, CashFlowModel::kCount)),
        QItemSelectionModel::ClearAndSelect);
}

// ---- Copying

QString frmCashFlow::CopyText() const
{
    const QString end = QStringLiteral("\r\n");
    // Paste knows the program's own copy by this header and cuts it at the empty line added below
    // the rows, so a change to either must be made there too.
    QString text = QStringLiteral("金額\t回数") + end;
    const std::vector<FlowTexts>& rows = m_model->Rows();
    // Stops after the used rows, so trailing empty ones are not copied.
    const auto used = static_cast<std::size_t>(m_model->UsedRows());
    for (std::size_t r = 0; r < used; ++r) {
        // An empty count is copied as 1, so each line has both columns filled in for the reader.
        const QString count = rows[r].count.isEmpty() ? QStringLiteral("1") : rows[r].count;
        text += rows[r].amount + QLatin1Char('\t') + count + end;
    }
    text += end;
    for (const auto& [label, field] : m_fields) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            // One rate a line: the further ones under an empty caption.
            const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
            // Two rates of return give the caption with the first and a line that begins with a
            // tab for the second, so the values stay in one column.
            for (qsizetype k = 0; k < lines.size(); ++k)
                text += (k == 0 ? label->text() : QString()) + QLatin1Char('\t') + lines[k] + end;
        } else {
            // The cast relies on m_fields holding only line edits besides the memo; another kind
            // of field would need a branch of its own.
            text +=
                label->text() + QLatin1Char('\t') + static_cast<QLineEdit*>(field)->text() + end;
        }
    }
    return text;
}

void frmCashFlow::CopyAll() const
{
    // The method is const, yet this can still commit text into the model through its pointer. If
    // the table changes by it, the results are emptied first and the copy shows them empty.
    TakeEdit(m_grid);
    QApplication::clipboard()->setText(CopyText());
}

QString frmCashFlow::SelectedCellsText() const
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedIndexes();
    // Finds the smallest rectangle around the selection. With nothing selected top stays above
    // bottom, the loop below does not run and the text is empty.
    int top = m_model->rowCount(), bottom = -1, left = CashFlowModel::kColumns, right = -1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c) {
            const QModelIndex index = m_model->index(r, c);
            // A cell inside the rectangle but not selected is copied as an empty one, so the
            // columns still line up when pasted.
            cells << (m_grid->selectionModel()->isSelected(index) ? index.data().toString()
                                                                  : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

void frmCashFlow::Copy()
{
    TakeEdit(m_grid);
    // Asked after the editor is closed, since the grid itself does not have the focus while a cell
    // is being typed into. A selection left in the table while the focus is elsewhere does not
    // count, and the whole window is copied.
    const bool cells = m_grid->hasFocus() && m_grid->selectionModel()->hasSelection();
    QApplication::clipboard()->setText(cells ? SelectedCellsText() : CopyText());
}

bool frmCashFlow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // The two field types report a selection in different ways, and a field of neither type
        // counts as having none.
        const bool selection =
            qobject_cast<QLineEdit*>(watched)
                ? static_cast<QLineEdit*>(watched)->hasSelectedText()
                : qobject_cast<QPlainTextEdit*>(watched) &&
                      qobject_cast<QPlainTextEdit*>(watched)->textCursor().hasSelection();
        if (!selection) {
            CopyAll();  // a selection copies as usual
            // Ends the key here; passed on, it would reach the field as an ordinary copy.
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}

}  // namespace orvanta::ui
