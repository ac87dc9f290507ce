// The cash-flow window, opened from the main window's menu and driven by its
// control names, its keys and its menus as a user drives it.
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <deque>

#include "GuiTest.h"
#include "ui/windows/cashflow/CashFlowDialogs.h"
#include "ui/windows/cashflow/CashFlowPictures.h"
#include "ui/kit/HelpText.h"
#include "ui/windows/cashflow/frmCashFlow.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// Answers the window's question and file choices as told, and counts them.
class ScriptedDialogs final : public CashFlowDialogs {
public:
    // The count goes up before the queue is looked at, so a question nobody scripted still shows
    // in the count. An empty queue answers Cancel, which keeps the table and its window;
    // copyAllGivesTheTableThenEveryField and theMainWindowsCloseBoxAsksToo rely on that default.
    Answer AskSave(QWidget*) override
    {
        ++asked;
        if (answers.empty()) return Answer::Cancel;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString OpenPath(QWidget*, const QString&) override { return openPath; }
    QString SavePath(QWidget*, const QString& suggested) override
    {
        // Keeps the name the window proposed, so that a test can check it apart from the path it
        // is given back.
        suggestedSave = suggested;
        return savePath;
    }
    // Taken from the front, one a question. A test replaces the whole queue, so an answer left
    // over from an earlier step is dropped.
    std::deque<Answer> answers;
    int asked = 0;
    QString openPath, savePath, suggestedSave;
};

// One column without counts; a paste shows such rows with the count 1. The rates of return are 10
// % and 20 %: −100 · 1.21 + 230 · 1.1 − 132 = −121 + 253 − 132 = 0, and −144 + 276 − 132 = 0.
const QString kTwoRates = QStringLiteral("-100\r\n230\r\n-132\r\n");

QString Clipboard() { return QGuiApplication::clipboard()->text(); }

// The table's texts, a row a line: periods | amount | count.
QStringList TableTexts(const QTableView* grid)
{
    // Read from the model's display texts, not from the view, so a cell still open in its editor
    // shows its old text here. The blank row the table keeps at its end is in the list too, as " |
    // | ": three empty cells and two separators.
    QStringList rows;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QStringList CrLfLines(const QString& text)
{
    // Splits at CR LF only, so a lone LF stays inside its line and shows up in a comparison. The
    // ending after the last line gives one empty piece, which is dropped: "a\r\n\r\nb\r\n" gives
    // "a", "" and "b", the blank line in the middle kept. An empty text gives no lines.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray FileBytes(const QString& path)
{
    // A file that cannot be opened gives a marker text and not empty bytes, so a comparison that
    // fails tells a missing file from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // Opening for writing empties a file that is already there. The bytes come as a QByteArray: a
    // plain literal passed in ends at its first NUL, so a caller with NULs in its content has to
    // give the length.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The columns of an image that hold a pixel of this colour.
QList<int> ColumnsWith(const QImage& image, QRgb colour)
{
    // The colour must match exactly, alpha included, so callers convert the image to RGB32 first,
    // where each pixel is opaque as qRgb's values are. Blended edge pixels do not count.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == colour) {
                columns << x;
                // One hit is enough: the column goes in once and the next is looked at. The list
                // is therefore ascending and without duplicates, which Clusters needs.
                break;
            }
        }
    }
    return columns;
}

// Runs of neighbouring columns, as their middles.
QList<int> Clusters(const QList<int>& columns)
{
    QList<int> middles;
    for (qsizetype k = 0; k < columns.size();) {
        // A run goes on while the next column is at most 2 away, so one missing column does not
        // split a shape. Columns 10, 11, 13 and 20 make the runs 10–13 and 20, with the middles 11
        // (23 / 2 rounded down) and 20.
        qsizetype end = k;
        while (end + 1 < columns.size() && columns[end + 1] - columns[end] <= 2) ++end;
        middles << (columns[k] + columns[end]) / 2;
        // The end is never before the start of its run, so each round moves on by at least one
        // column and the loop ends, at once for an empty list.
        k = end + 1;
    }
    return middles;
}

}  // namespace

// Drives the window through GuiSession's lookups, real key events and menu actions, and reads back
// texts, focus, files and pixels. The seam for questions and file choices is m_dialogs: a test
// fills it before the step that asks and checks its count after. The helpers need an active
// window, since many keys go to whatever widget has the focus; open() sees to that.
class CashFlowWindowTest : public test::GuiTest {
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    // One folder for the whole run, so a file written by one test or data row is still there for
    // the next. Tests that check whether a file was written remove it first.
    QTemporaryDir m_folder;

    void sessionStarted() override
    {
        // Reset in place, before the app gets it: no answer, count or path of an earlier test is
        // left. Tests go on changing this same object after it is handed over, so it has to
        // outlive the app's use of it.
        m_dialogs = {};
        s->app->UseCashFlowDialogs(m_dialogs);
        // A known text, so that a copy that does nothing cannot pass on what an earlier test left
        // on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    }

    frmCashFlow* open()
    {
        // Goes through the main window's menu command and then asks the app for the window it
        // made. A null return means no window or one that did not become active, so each caller
        // checks it before going on. Called a second time it gives the same window.
        qobject_cast<Window*>(main())->MenuCommand("mnuCalcCashFlow")->trigger();
        frmCashFlow* w = s->app->ExistingCashFlowWindow();
        if (!w) return nullptr;
        w->activateWindow();
        // Focus and shortcuts work only in an active window, and activation is asynchronous, so it
        // is waited for here and not in each test.
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        return w;
    }
    static QTableView* grid(QWidget* w) { return GuiSession::find<QTableView>(w, "grdFlow"); }
    static QAbstractItemModel* model(QWidget* w) { return grid(w)->model(); }

    // Types into a cell as a user does: the keys to the table, then Enter.
    static void typeCell(QWidget* w, int row, int column, const QString& text)
    {
        // The row may be at most the blank last one: beyond it the index is invalid and the keys
        // would go to no cell. An empty text sends just the Enter, which leaves the cell as it is
        // and moves down.
        QTableView* g = grid(w);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        // The focus widget is looked up again for each character: the first key opens the cell's
        // editor, which takes the focus, and the rest must go to that editor and not to the table.
        for (const QChar c : text) {
            // Qt Test's keys are ASCII; others come as text alone, as an input method sends them.
            if (c.unicode() < 0x80)
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                    QString(c), Qt::NoModifier);
        }
        // Sent to the editor, Enter takes the text into the model as one step to undo and makes
        // the cell below current.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The table filled by pasting a block at its first row.
    static void pasteAtTop(frmCashFlow* w, const QString& block)
    {
        // Column 1 is the amount. The block overwrites the rows from the first on, replaces the
        // clipboard's content and is one step to undo. Going by the menu's action leaves the
        // shortcut to the tests that are about keys.
        grid(w)->setFocus();
        grid(w)->setCurrentIndex(model(w)->index(0, 1));
        QGuiApplication::clipboard()->setText(block);
        w->MenuCommand("mnuEditPaste")->trigger();
    }

    static void setRates(QWidget* w, const QString& rate)
    {
        // The same value in all three, so that discounting, borrowing and reinvesting run at one
        // rate and the expected results can be worked out by hand.
        for (const char* field : {"txtRate", "txtFinance", "txtReinvest"})
            GuiSession::find<QLineEdit>(w, field)->setText(rate);
    }

    static QString irrText(QWidget* w)
    {
        // A box of several lines and not a line edit, because a flow can have more than one rate
        // of return: they come one a line, or as a word when there is none or when all fit.
        return GuiSession::find<QPlainTextEdit>(w, "txtIrr")->toPlainText();
    }

    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

private slots:

    void opensFromTheMenuAsItsOwnDocument()
    {
        // Set before the window opens, since its rate fields are filled then. The nearest float to
        // 0.07 is about 0.0700000003, so the check for "0.07" below also shows that the fields do
        // not print the float widened to a double.
        s->state.i = 0.07f;
        frmCashFlow* w = open();
        QVERIFY(w && w->isVisible());
        // The title as set keeps Qt's placeholder [*]; the title the platform's window gets has it
        // replaced, by nothing while there are no changes. The two are checked apart here and in
        // the file tests.
        QCOMPARE(w->windowTitle(), QStringLiteral("キャッシュフロー[*]"));
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("キャッシュフロー"));
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(w->font().bold());
        // Resizable, unlike the calculation windows.
        QVERIFY(w->minimumSize() != w->maximumSize());
        // The three rates start from the shared i, then are the window's own.
        for (const char* field : {"txtRate", "txtFinance", "txtReinvest"})
            QCOMPARE(GuiSession::text(w, field), QStringLiteral("0.07"));
        // Changes the window's own rate and uses it, so that the check of the shared value
        // afterwards would catch a write back to it.
        GuiSession::find<QLineEdit>(w, "txtRate")->setText(QStringLiteral("0.1"));
        GuiSession::click(w, "cmdCalc");  // an empty table: refused
        s->messages.shown.clear();
        QCOMPARE(s->state.i, 0.07f);
        // The focus starts in the table, at the empty row's amount.
        QCOMPARE(QApplication::focusWidget(), grid(w));
        // A table without entries still has one row, the blank one to type into. Row counts in
        // these tests are therefore the entries plus one.
        QCOMPARE(model(w)->rowCount(), 1);
        QCOMPARE(model(w)->headerData(0, Qt::Horizontal).toString(), QStringLiteral("期"));
        QCOMPARE(model(w)->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金額"));
        QCOMPARE(model(w)->headerData(2, Qt::Horizontal).toString(), QStringLiteral("回数"));
        auto* calc = GuiSession::find<QPushButton>(w, "cmdCalc");
        QCOMPARE(calc->text(), QStringLiteral("計　算"));
        // Being the default is what lets Enter in a rate field start the calculation, as
        // resultsAndNotesOfTwoRates does.
        QVERIFY(calc->isDefault());
        // Asked again, the same window comes to the front.
        QCOMPARE(open(), w);
        // ヘルプ: the context help with the window's own texts, by the button and by F1.
        GuiSession::click(w, "cmdHelp");
        QVERIFY(help2() && help2()->isVisible());
        QCOMPARE(GuiSession::find<QPlainTextEdit>(help2(), "txtForm")->toPlainText(),
                 DisplayText(s->help.FormTextF()));
        // The first help window has to be gone, not just hidden, before F1 is tried: otherwise the
        // last check could pass on the one the button opened.
        help2()->close();
        GuiSession::settle();
        QVERIFY(!help2());
        // Closing the help does not promise that this window is active again, and F1 needs it to
        // be.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F1);
        QVERIFY(help2() && help2()->isVisible());
    }

    // Every line of the help's three texts can be reached: it shows, or its box scrolls to it,
    // and the boxes and the button lie inside the window, which lies inside the screen.
    void helpReachesEveryLineOfItsTexts()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        GuiSession::click(w, "cmdHelp");
        QWidget* help = help2();
        QVERIFY(help && help->isVisible());
        GuiSession::settle();
        // The available geometry leaves out task bars and docks, and the frame's height takes in
        // the title bar, so what is compared is the room the whole window really takes.
        const QRect screen = help->screen()->availableGeometry();
        QVERIFY2(help->frameGeometry().height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(help->frameGeometry().height())
                                .arg(screen.height())));
        // Held as std::string by value, so that the texts live as long as the loop over them.
        const std::pair<const char*, std::string> texts[] = {
            {"txtFunc", s->help.FuncTextF()},
            {"txtForm", s->help.FormTextF()},
            {"txtComm", s->help.CommTextF()},
        };
        // Maps the widget's corner to the help window's coordinates first, because a box may sit
        // inside a frame or layout of its own and its position is relative to that parent.
        const auto inside = [&](const QWidget* widget) {
            return help->rect().contains(QRect(widget->mapTo(help, QPoint()), widget->size()));
        };
        for (const auto& [name, text] : texts) {
            auto* box = GuiSession::find<QPlainTextEdit>(help, name);
            QCOMPARE(box->toPlainText(), DisplayText(text));
            // A maximum of 0 means that the whole text fits. Anything above it needs a scroll bar
            // the user can see, or the lines below the edge could not be found.
            const QScrollBar* bar = box->verticalScrollBar();
            QVERIFY2(bar->maximum() == 0 || bar->isVisible(), name);
            // A box that scrolls still shows a few lines at a time.
            if (bar->maximum() > 0)
                QVERIFY2(box->viewport()->height() >= 3 * box->fontMetrics().lineSpacing(), name);
            QVERIFY2(inside(box), name);
        }
        QVERIFY(inside(GuiSession::find(help, "cmdClose")));
    }

    void itsMenusHaveTheStandardShortcuts()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        // Each menu is flattened to one line with "-" for a separator, so one comparison covers
        // the texts, their order, the mnemonics and the places of the separators.
        QStringList menus;
        for (const QAction* bar : w->MenuBar()->actions()) {
            QStringList entries;
            for (const QAction* a : bar->menu()->actions())
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menus << bar->text() + QStringLiteral(": ") + entries.join(QStringLiteral(" | "));
        }
        QCOMPARE(menus, (QStringList{
                            "ファイル(&F): 新規(&N) | 開く(&O)... | 保存(&S) | "
                            "名前を付けて保存(&A)... | - | 閉じる(&C)",
                            "編集(&E): 元に戻す(&U) | やり直し(&R) | 行を挿入(&I) | "
                            "行を削除(&D) | コピー(&C) | すべてコピー(&A) | 貼り付け(&P)",
                            "ヘルプ(&H): ヘルプ(&H)",
                        }));
        // The platform's own keys, where it has them.
        const std::pair<const char*, QKeySequence::StandardKey> keys[] = {
            {"mnuFileNew", QKeySequence::New},     {"mnuFileOpen", QKeySequence::Open},
            {"mnuFileSave", QKeySequence::Save},   {"mnuFileSaveAs", QKeySequence::SaveAs},
            {"mnuFileClose", QKeySequence::Close}, {"mnuEditUndo", QKeySequence::Undo},
            {"mnuEditRedo", QKeySequence::Redo},   {"mnuEditCopy", QKeySequence::Copy},
            {"mnuEditPaste", QKeySequence::Paste}, {"mnuHelpHelp", QKeySequence::HelpContents},
        };
        // The whole list of bindings is compared, not one key: they differ by platform, and for
        // some standard keys a platform has none, in which case both sides are empty.
        for (const auto& [name, key] : keys)
            QCOMPARE(w->MenuCommand(name)->shortcuts(), QKeySequence::keyBindings(key));
        // Two empty lists would pass the comparison above, so the key for saving, which the tests
        // press as Ctrl+S, is checked to exist.
        QVERIFY(!w->MenuCommand("mnuFileSave")->shortcut().isEmpty());
        // These three have no standard key and must not take one, which could clash with typing in
        // the table or the fields.
        for (const char* name : {"mnuEditInsert", "mnuEditDelete", "mnuEditCopyAll"})
            QVERIFY2(w->MenuCommand(name)->shortcut().isEmpty(), name);
    }

    // Tab goes through every control in the order of the window, the table first.
    void tabReachesEveryControlInOrder()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        // Starts from the widget that has the focus after opening, so the first name also checks
        // that the table is it.
        QStringList order{QApplication::focusWidget()->objectName()};
        // There are 15 stops: 15 presses after the starting name give 16 names, the last being the
        // table again. By default Tab moves between cells in a table view and types a tab in a
        // plain text box, so this also shows that grdFlow and txtIrr let the focus out.
        for (int k = 0; k < 15; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order,
                 (QStringList{"grdFlow", "txtRate", "txtFinance", "txtReinvest", "txtNpv", "txtNav",
                              "txtNfv", "txtIrr", "txtMirr", "txtPayback", "txtDiscPayback",
                              "txtPi", "cmdCalc", "cmdHelp", "cmdClose", "grdFlow"}));
        // A screen reader reads each field by its caption, each picture by its frame's.
        const std::pair<const char*, const char*> names[] = {
            {"txtRate", "利率（i）"},          {"txtReinvest", "再投資利率"},
            {"txtIrr", "内部収益率"},          {"txtDiscPayback", "割引回収期間"},
            {"picFlow", "キャッシュフロー図"}, {"picProfile", "正味現価の図"},
        };
        // The names are compared with the captions as shown; a field with no accessible name would
        // be read by its role and content alone.
        for (const auto& [name, caption] : names)
            QCOMPARE(GuiSession::find(w, name)->accessibleName(), QString::fromUtf8(caption));
        // The pictures read as graphics, with what they show.
        for (const char* name : {"picFlow", "picProfile"}) {
            QAccessibleInterface* picture =
                orvanta::ui::test::Accessible(GuiSession::find(w, name));
            QVERIFY(picture);
            QCOMPARE(picture->role(), QAccessible::Graphic);
            QVERIFY(!picture->text(QAccessible::Description).isEmpty());
        }
        QAccessibleInterface* table = orvanta::ui::test::Accessible(grid(w));
        // The children of the accessible table are its header cells as well as its data cells, so
        // the loop below picks out the column headers by their role.
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->columnCount(), 3);
        QStringList headers;
        for (int k = 0; k < table->childCount(); ++k) {
            if (table->child(k)->role() == QAccessible::ColumnHeader)
                headers << table->child(k)->text(QAccessible::Name);
        }
        QCOMPARE(headers, (QStringList{"期", "金額", "回数"}));
    }

    // Typed cells, Enter moving down as in a spreadsheet; the amounts shown
    // as the exact decimals in plain notation.
    void typingFillsTheTable_data()
    {
        QTest::addColumn<QStringList>("amounts");  // typed down the 金額 column
        QTest::addColumn<QStringList>("counts");   // typed down the 回数 column after
        QTest::addColumn<QStringList>("table");
        // The typed forms differ but the table shows one: grouping commas, the yen sign and 円 go,
        // and a triangle becomes a minus. The blank row at the end closes each expected list.
        QTest::newRow("grouping, yen and a triangle")
            << QStringList{"-1,000,000", "￥2,500", "▲300円"} << QStringList{}
            << QStringList{"0 | -1000000 | ", "1 | 2500 | ", "2 | -300 | ", " |  | "};
        QTest::newRow("exponents and full-width digits")
            << QStringList{"3E-7", "１２３．５", "(40)"} << QStringList{}
            << QStringList{"0 | 0.0000003 | ", "1 | 123.5 | ", "2 | -40 | ", " |  | "};
        // Periods count on from 0 by the counts above. One period of −5000 is period 0, ten of
        // 1200 are 1–10, and the next row starts at 11. A count left blank stays blank in the
        // table but stands for one period.
        QTest::newRow("counts make runs")
            << QStringList{"-5000", "1200", "-1500"} << QStringList{"1", "１０", ""}
            << QStringList{"0 | -5000 | 1", "1–10 | 1200 | 10", "11 | -1500 | ", " |  | "};
        // The count 0 on the second row gives no length, so neither that row nor the one after it
        // can be given a period. The first row, above the fault, keeps its own.
        QTest::newRow("a wrong cell kept as typed, and no periods after a wrong count")
            << QStringList{"-100", "abc", "50"} << QStringList{"1", "0"}
            << QStringList{"0 | -100 | 1", " | abc | 0", " | 50 | ", " |  | "};
    }
    void typingFillsTheTable()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, table);
        frmCashFlow* w = open();
        QVERIFY(w);
        for (qsizetype k = 0; k < amounts.size(); ++k) {
            typeCell(w, int(k), 1, amounts[k]);
            // Enter took the cell below, the empty row being the last.
            QCOMPARE(grid(w)->currentIndex().row(), int(k) + 1);
            QCOMPARE(model(w)->rowCount(), int(k) + 2);
        }
        // The counts follow once the rows exist. The third one of "counts make runs" is empty, so
        // its Enter leaves the cell blank; a list shorter than the amounts leaves the rows after
        // it untouched.
        for (qsizetype k = 0; k < counts.size(); ++k) typeCell(w, int(k), 2, counts[k]);
        QCOMPARE(TableTexts(grid(w)), table);
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("キャッシュフロー*"));
        // The 期 column takes no typing.
        QVERIFY(!(model(w)->flags(model(w)->index(0, 0)) & Qt::ItemIsEditable));
    }

    void everyEditIsOneStepToUndo()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        // Two typed cells, two steps to undo. The undo count at the end of the test rests on
        // nothing but real changes adding a step.
        typeCell(w, 0, 1, QStringLiteral("-100"));
        typeCell(w, 1, 1, QStringLiteral("230"));
        const QStringList typed = TableTexts(grid(w));
        // Enter on a cell not being typed into moves down too, and 計　算 stays unpressed.
        grid(w)->setCurrentIndex(model(w)->index(0, 1));
        QTest::keyClick(grid(w), Qt::Key_Return);
        QCOMPARE(grid(w)->currentIndex().row(), 1);
        QCOMPARE(s->messages.texts(), QStringList{});
        // Delete empties the selected cells, one step.
        QTest::keyClick(grid(w), Qt::Key_Delete);
        // Emptying a cell does not take its row away: the blank second row stays above the blank
        // last one, so there are three. With no filled row after it, it has no period.
        QCOMPARE(TableTexts(grid(w)), (QStringList{"0 | -100 | ", " |  | ", " |  | "}));
        w->MenuCommand("mnuEditUndo")->trigger();
        QCOMPARE(TableTexts(grid(w)), typed);
        grid(w)->setCurrentIndex(model(w)->index(1, 1));
        // The new row goes in before the current one and pushes 230 down. It has a filled row
        // after it, so unlike the emptied row above it counts as period 1 and 230 moves to period
        // 2.
        w->MenuCommand("mnuEditInsert")->trigger();
        QCOMPARE(TableTexts(grid(w)),
                 (QStringList{"0 | -100 | ", "1 |  | ", "2 | 230 | ", " |  | "}));
        // Pasting a block is one step however many rows it fills.
        pasteAtTop(w, QStringLiteral("金額\t回数\r\n-7\t1\r\n8\t2\r\n9\t1\r\n10\t1\r\n"));
        // The header line is skipped, and the four rows below it replace the three that were
        // there. The count 2 makes the second row periods 1–2, so the third starts at 3.
        QCOMPARE(TableTexts(grid(w)),
                 (QStringList{"0 | -7 | 1", "1–2 | 8 | 2", "3 | 9 | 1", "4 | 10 | 1", " |  | "}));
        grid(w)->setFocus();
        grid(w)->setCurrentIndex(model(w)->index(0, 1));
        // Only the amount and count cells are selected, in two rows; the command takes the whole
        // rows they lie in, and the periods of the rest start again from 0.
        grid(w)->selectionModel()->select(
            QItemSelection(model(w)->index(0, 1), model(w)->index(1, 2)),
            QItemSelectionModel::ClearAndSelect);
        w->MenuCommand("mnuEditDelete")->trigger();
        QCOMPARE(TableTexts(grid(w)), (QStringList{"0 | 9 | 1", "1 | 10 | 1", " |  | "}));
        QAction* undo = w->MenuCommand("mnuEditUndo");
        QAction* redo = w->MenuCommand("mnuEditRedo");
        // The stack now holds five steps: two typed cells, the inserted row, the paste and the
        // delete. The emptied cell is not among them: it was undone, and the insert after it took
        // the place of what could be redone.
        undo->trigger();  // the delete
        QCOMPARE(TableTexts(grid(w)).size(), 5);
        undo->trigger();  // the paste
        undo->trigger();  // the inserted row
        QCOMPARE(TableTexts(grid(w)), typed);
        // The last two steps are the typed cells. After them the undo command must be off, which
        // shows that moving, selecting and pressing Enter on an untouched cell added no step.
        undo->trigger();
        undo->trigger();
        QCOMPARE(TableTexts(grid(w)), QStringList{" |  | "});
        QVERIFY(!undo->isEnabled());
        // Back to the saved state, the mark goes.
        QVERIFY(!w->isWindowModified());
        redo->trigger();
        redo->trigger();
        QCOMPARE(TableTexts(grid(w)), typed);
        QVERIFY(w->isWindowModified());
        // Ctrl+Z in the table undoes too.
        QTest::keyClick(grid(w), Qt::Key_Z, Qt::ControlModifier);
        // One press takes back the 230 alone, and the row it had created goes with it: two rows
        // are left, where Delete on the same cell left three.
        QCOMPARE(TableTexts(grid(w)), (QStringList{"0 | -100 | ", " |  | "}));
    }

    // A block from a spreadsheet fills the table from the current row; one
    // bad cell refuses all of it with its place, and the focus goes to the
    // cell it would have filled, or the nearest one the table has.
    void pasteFillsFromTheCurrentRowOrRefusesAll_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("table");  // empty: left as it was
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cell");  // "row,column" of the current cell after a refusal
        // The cell under the block, 7, is overwritten. The pasted rows get the count 1 although
        // the block has no such column, while the typed first row keeps its blank one.
        QTest::newRow("one column, over the second row")
            << "500\r\n600\r\n"
            << QStringList{"0 | -1000 | ", "1 | 500 | 1", "2 | 600 | 1", " |  | "} << ""
            << "";
        // Line feeds alone, a quoted amount with a comma in it and a triangle for minus. Three
        // periods from 1 on are 1–3, so the next row is 4.
        QTest::newRow("two columns with a header, as a spreadsheet copies them")
            << "金額\t回数\n\"1,200\"\t3\n△50\t1\n"
            << QStringList{"0 | -1000 | ", "1–3 | 1200 | 3", "4 | -50 | 1", " |  | "} << ""
            << "";
        // The table keeps its first row: 1 + 9999 periods is the limit, one more is past it.
        QTest::newRow("up to the periods' limit")
            << "5\t9999\r\n"
            << QStringList{"0 | -1000 | ", "1–9999 | 5 | 9999", " |  | "} << ""
            << "";
        // A limit names no cell: the current one stays.
        QTest::newRow("one period past the limit, with the row above")
            << "5\t9998\r\n6\t2\r\n"
            << QStringList{}
            << QString::fromUtf8(core::cashflow::kTooManyPeriods.data(),
                                 qsizetype(core::cashflow::kTooManyPeriods.size()))
            << "1,1";
        QTest::newRow("a bad amount") << "500\r\nabc\r\n"
                                      << QStringList{} << "2 行目: 金額が数値ではありません。"
                                      << "2,1";
        // The two texts for an amount are kept apart: this one reads as a number but has 16
        // digits, one more than the 15 allowed.
        QTest::newRow("an amount of 16 digits")
            << "500\r\n1234567890123456\r\n"
            << QStringList{} << "2 行目: 金額は有効数字 15 桁までです。"
            << "2,1";
        // One past the highest count, 9999. The count's column is 2, so the cell named is in the
        // same row as for a bad amount, one column on.
        QTest::newRow("a bad count")
            << "500\t2\r\n600\t10000\r\n"
            << QStringList{} << "2 行目: 回数は 1 から 9999 までの整数です。"
            << "2,2";
        // The header is no row: the line named is the second, the cell the first pasted.
        QTest::newRow("a bad count under a header")
            << "金額\t回数\r\n500\tx\r\n"
            << QStringList{} << "2 行目: 回数は 1 から 9999 までの整数です。"
            << "1,2";
        // There is no column for a third value, so the focus takes the nearest one in the row, the
        // count.
        QTest::newRow("a third column")
            << "5\t1\t9\r\n"
            << QStringList{} << "1 行目: 列は金額と回数の 2 列までです。"
            << "1,2";
        // Row 1 + 3 lies past the table's empty last row.
        QTest::newRow("a bad count beyond the table")
            << "1\r\n2\r\n3\r\n4\tx\r\n"
            << QStringList{} << "4 行目: 回数は 1 から 9999 までの整数です。"
            << "2,2";
    }
    void pasteFillsFromTheCurrentRowOrRefusesAll()
    {
        QFETCH(QString, block);
        QFETCH(QStringList, table);
        QFETCH(QString, message);
        QFETCH(QString, cell);
        frmCashFlow* w = open();
        QVERIFY(w);
        // The first row is the one the paste must leave alone; the second, with 7, is where it
        // starts. Together they show whether a block overwrites from the current row or from the
        // top.
        typeCell(w, 0, 1, QStringLiteral("-1000"));
        typeCell(w, 1, 1, QStringLiteral("7"));
        const QStringList before = TableTexts(grid(w));
        grid(w)->setCurrentIndex(model(w)->index(1, 1));
        QGuiApplication::clipboard()->setText(block);
        QTest::keyClick(grid(w), Qt::Key_V, Qt::ControlModifier);
        // A row without a message is a paste that is taken; the others are refused. The expected
        // table of a refused row is empty in the data and not compared.
        if (message.isEmpty()) {
            QCOMPARE(s->messages.texts(), QStringList{});
            QCOMPARE(TableTexts(grid(w)), table);
            // One undo has to bring back the table exactly, whatever the number of rows pasted, or
            // the paste was more than one step.
            w->MenuCommand("mnuEditUndo")->trigger();
            QCOMPARE(TableTexts(grid(w)), before);
        } else {
            QCOMPARE(s->messages.texts(), QStringList{message});
            QCOMPARE(s->messages.shown.front().icon, Messages::Icon::Critical);
            s->messages.shown.clear();
            // The whole block is refused: in "500, abc" the good first line must not have reached
            // the table either.
            QCOMPARE(TableTexts(grid(w)), before);
            QCOMPARE(QApplication::focusWidget(), grid(w));
            const QModelIndex current = grid(w)->currentIndex();
            QCOMPARE(QStringLiteral("%1,%2").arg(current.row()).arg(current.column()), cell);
        }
    }

    // A cell being typed into counts as typed for every command that reads the table, by its
    // key or from the menu: nothing typed is lost or left out.
    void anEditInProgressIsTakenByEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        // The names are also the switch: the test looks at how each begins, and the last one falls
        // to the final branch. A new command needs a branch there, or it would be run as the
        // calculation.
        for (const char* command : {"save by Ctrl+S", "close by Ctrl+W", "new by Ctrl+N",
                                    "すべてコピー from the menu", "計　算 pressed as a screen reader does"})
            QTest::newRow(command) << QString::fromUtf8(command);
    }
    void anEditInProgressIsTakenByEveryCommand()
    {
        QFETCH(QString, command);
        frmCashFlow* w = open();
        QVERIFY(w);
        typeCell(w, 0, 1, QStringLiteral("-100"));
        // 230 typed into the second row's amount, not yet taken by Enter.
        QTableView* g = grid(w);
        // Opens the editor on purpose rather than by a first key, then makes sure that the focus
        // is in a widget inside the table. Without that check the digits could go elsewhere and
        // the commands would have nothing unfinished to take.
        g->setCurrentIndex(model(w)->index(1, 1));
        g->edit(g->currentIndex());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g && g->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("230"));
        m_dialogs.savePath = path(QStringLiteral("typed.csv"));
        // The data rows share the folder, so a file of an earlier run could otherwise stand in for
        // the one this save has to write.
        QFile::remove(m_dialogs.savePath);
        // Cancel keeps the window and its table for the two commands that ask, so the typed cell
        // can still be read after them.
        m_dialogs.answers = {CashFlowDialogs::Answer::Cancel};
        if (command.startsWith(QStringLiteral("save"))) {
            // The key goes to the editor, where the user's focus is, and has to reach the window's
            // command from there with the 230 taken first.
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            // A blank count is written as 1, and the file begins with the UTF-8 byte order mark
            // and the header.
            QCOMPARE(FileBytes(m_dialogs.savePath),
                     QByteArray("\xEF\xBB\xBF金額,回数\r\n-100,1\r\n230,1\r\n"));
        } else if (command.startsWith(QStringLiteral("close"))) {
            QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
            // That the question comes once shows the change is seen. The window staying is the
            // Cancel at work.
            QCOMPARE(m_dialogs.asked, 1);
            QVERIFY(w->isVisible());
        } else if (command.startsWith(QStringLiteral("new"))) {
            QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(m_dialogs.asked, 1);
        } else if (command.startsWith(QStringLiteral("すべて"))) {
            w->MenuCommand("mnuEditCopyAll")->trigger();
            QCOMPARE(CrLfLines(Clipboard()).mid(0, 3), (QStringList{"金額\t回数", "-100\t1", "230\t1"}));
        } else {
            // The button's press, which takes no focus from the cell.
            GuiSession::find<QPushButton>(w, "cmdCalc")->click();
            QCOMPARE(s->messages.texts(), QStringList{});
            // From −100 and 230 the rate is 230 / 100 − 1 = 1.3. Without the 230 the flow would
            // have no change of sign and no such rate.
            QCOMPARE(irrText(w), QStringLiteral("1.3"));
        }
        // Holds for each command: the text in the editor has become the cell's, whatever the
        // command did next.
        QCOMPARE(TableTexts(g).mid(0, 2), (QStringList{"0 | -100 | ", "1 | 230 | "}));
        // Replaces an unused Cancel, which the commands that do not ask leave behind. A question
        // asked later, when the window is closed, then lets the change go instead of holding the
        // window open.
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
    }

    // The limits hold however the table grows: a paste past 1,000 rows is refused even where a
    // cell above does not read, and a table past them is not saved as a file that would be
    // refused when opened.
    void theLimitsHoldForPasteAndSave()
    {
        // Built from the data and the length, so it does not depend on a terminating NUL.
        const QString tooManyRows = QString::fromUtf8(core::cashflow::kTooManyRows.data(),
                                                      qsizetype(core::cashflow::kTooManyRows.size()));
        QString block;
        // Amounts of −7 and 7 in turn, each for one period. That is 1,000 periods, far below the
        // limit on periods, so the limit on rows is the one that is tested.
        for (int k = 0; k < 1000; ++k) block += QStringLiteral("%1\t1\r\n").arg(k % 2 ? 7 : -7);
        frmCashFlow* w = open();
        QVERIFY(w);
        // A whole block of 1,000 rows fills an empty table, as one step.
        pasteAtTop(w, block);
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(model(w)->rowCount(), 1001);
        w->MenuCommand("mnuEditUndo")->trigger();
        QCOMPARE(model(w)->rowCount(), 1);

        // A first row that does not read as an amount. A paste of 1,000 from the second row would
        // make 1,001, and it must be refused for its size although the table cannot be read
        // through.
        typeCell(w, 0, 1, QStringLiteral("x"));
        grid(w)->setCurrentIndex(model(w)->index(1, 1));
        QGuiApplication::clipboard()->setText(block);
        w->MenuCommand("mnuEditPaste")->trigger();
        QCOMPARE(s->messages.texts(), QStringList{tooManyRows});
        s->messages.shown.clear();
        // The x and the blank row: nothing of the refused block was kept.
        QCOMPARE(model(w)->rowCount(), 2);
        QCOMPARE(QApplication::focusWidget(), grid(w));

        // From the first row the same block fits, since it overwrites the x and ends at exactly
        // 1,000.
        pasteAtTop(w, block);
        QCOMPARE(s->messages.texts(), QStringList{});
        // Row 1000, counted from 0, is the blank last one. Typing there is not refused, so the
        // table gets to 1,001 entries and 1,002 rows; the limit is then met on saving.
        typeCell(w, 1000, 1, QStringLiteral("5"));
        QCOMPARE(model(w)->rowCount(), 1002);
        m_dialogs.savePath = path(QStringLiteral("past-the-limit.csv"));
        w->MenuCommand("mnuFileSave")->trigger();
        QCOMPARE(s->messages.texts(), QStringList{tooManyRows});
        s->messages.shown.clear();
        // Refused before a file is made, and the table still counts as changed, so the user keeps
        // the data and the warning about it.
        QVERIFY(!QFileInfo::exists(m_dialogs.savePath));
        QVERIFY(w->isWindowModified());
        QCOMPARE(QApplication::focusWidget(), grid(w));
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
    }

    // 計　算 refuses the first fault with the place named, and puts the focus there.
    void refusalsNameThePlaceAndTakeTheFocus_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("finance");
        QTest::addColumn<QString>("reinvest");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");  // a field, or "row,column" of the table
        // With no block the table is its one blank row. The message counts rows from 1 and the
        // focus from 0, so "1 行目" goes with "0,1", column 1 being the amount.
        QTest::newRow("an empty table") << ""
                                        << "0.1"
                                        << "0.1"
                                        << "0.1"
                                        << "1 行目の金額が数値ではありません。"
                                        << "0,1";
        QTest::newRow("a bad amount on row 3") << "-100\r\n50\r\nx\r\n"
                                               << "0.1"
                                               << "0.1"
                                               << "0.1"
                                               << "3 行目の金額が数値ではありません。"
                                               << "2,1";
        // Full-width digits count like ASCII ones. The text does read as a number, so the message
        // is about its length and not about its being none.
        QTest::newRow("an amount of 16 digits on row 3")
            << "-100\r\n50\r\n１２３４５６７８９０１２３４５６\r\n"
            << "0.1"
            << "0.1"
            << "0.1"
            << "3 行目の金額は有効数字 15 桁までです。"
            << "2,1";
        // The four rows above are good and leave the count blank, which is allowed; a count of 0
        // is not.
        QTest::newRow("a count of 0 on row 5") << "-100\r\n50\r\n50\r\n50\r\n50\t0\r\n"
                                               << "0.1"
                                               << "0.1"
                                               << "0.1"
                                               << "5 行目の回数は 1 から 9999 までの整数です。"
                                               << "4,2";
        // The limit itself is refused: at −1 the factor 1 + i is 0 and nothing can be discounted
        // by it.
        QTest::newRow("the rate at -1") << "-100\r\n230\r\n"
                                        << "-1"
                                        << "0.1"
                                        << "0.1"
                                        << "利率は -1 より大きい値です。"
                                        << "txtRate";
        QTest::newRow("a finance rate below -1") << "-100\r\n230\r\n"
                                                 << "0.1"
                                                 << "-1.5"
                                                 << "0.1"
                                                 << "借入利率は -1 より大きい値です。"
                                                 << "txtFinance";
        // A text that is no number is named as such, apart from a number at or below -1.
        QTest::newRow("a rate not a number") << "-100\r\n230\r\n"
                                             << "0.1x"
                                             << "0.1"
                                             << "0.1"
                                             << "利率が数値ではありません。"
                                             << "txtRate";
        QTest::newRow("a rate of 16 digits") << "-100\r\n230\r\n"
                                             << "0.1234567890123456"
                                             << "0.1"
                                             << "0.1"
                                             << "利率は有効数字 15 桁までです。"
                                             << "txtRate";
        // One digit before the point and 15 after it make 16. The value is also below −1, so this
        // row fixes the order of the two checks: the digits come first.
        QTest::newRow("a finance rate of 16 digits below -1")
            << "-100\r\n230\r\n"
            << "0.1"
            << "-1.000000000000001"
            << "0.1"
            << "借入利率は有効数字 15 桁までです。"
            << "txtFinance";
        QTest::newRow("an empty finance rate") << "-100\r\n230\r\n"
                                               << "0.1"
                                               << ""
                                               << "0.1"
                                               << "借入利率が数値ではありません。"
                                               << "txtFinance";
        QTest::newRow("a reinvestment rate not a number") << "-100\r\n230\r\n"
                                                          << "0.1"
                                                          << "0.1"
                                                          << "abc"
                                                          << "再投資利率が数値ではありません。"
                                                          << "txtReinvest";
        QTest::newRow("a reinvestment rate at -1 in full-width digits")
            << "-100\r\n230\r\n"
            << "0.1"
            << "0.1"
            << "－１"
            << "再投資利率は -1 より大きい値です。"
            << "txtReinvest";
        // 9999 + 2 = 10001 periods, one past the limit. No single cell is at fault, so the focus
        // is expected on the table as a whole and given by its name.
        QTest::newRow("more than 10,000 periods")
            << "-100\t9999\r\n230\t2\r\n"
            << "0.1"
            << "0.1"
            << "0.1"
            << QString::fromUtf8(core::cashflow::kTooManyPeriods.data(),
                                 qsizetype(core::cashflow::kTooManyPeriods.size()))
            << "grdFlow";
    }
    void refusalsNameThePlaceAndTakeTheFocus()
    {
        QFETCH(QString, block);
        QFETCH(QString, rate);
        QFETCH(QString, finance);
        QFETCH(QString, reinvest);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        frmCashFlow* w = open();
        QVERIFY(w);
        if (!block.isEmpty()) {
            // Typed rather than pasted: a paste refuses what 計　算 is to refuse.
            const QStringList lines = CrLfLines(block);
            // Row r is there when its turn comes, because filling the blank last row adds a new
            // one below it. The count is set only where the line has a second part.
            for (qsizetype r = 0; r < lines.size(); ++r) {
                const QStringList cells = lines[r].split('\t');
                model(w)->setData(model(w)->index(int(r), 1), cells[0]);
                if (cells.size() > 1) model(w)->setData(model(w)->index(int(r), 2), cells[1]);
            }
        }
        GuiSession::find<QLineEdit>(w, "txtRate")->setText(rate);
        GuiSession::find<QLineEdit>(w, "txtFinance")->setText(finance);
        GuiSession::find<QLineEdit>(w, "txtReinvest")->setText(reinvest);
        // Puts the focus on a field that no row expects, so that where it is found afterwards is
        // the work of the refusal.
        GuiSession::find(w, "txtNpv")->setFocus();
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{message});
        QCOMPARE(s->messages.shown.front().icon, Messages::Icon::Critical);
        QCOMPARE(s->messages.shown.front().title, QStringLiteral("Error"));
        s->messages.shown.clear();
        // A refusal leaves no results, so the user cannot take numbers for an answer to the input
        // just refused.
        QCOMPARE(GuiSession::text(w, "txtNpv"), QString());
        // A comma marks a place in the table; control names have none.
        if (focus.contains(',')) {
            QCOMPARE(QApplication::focusWidget(), grid(w));
            const QModelIndex current = grid(w)->currentIndex();
            QCOMPARE(QStringLiteral("%1,%2").arg(current.row()).arg(current.column()), focus);
        } else {
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
    }

    // (−100, 230, −132) at 5 %: NFV = −110.25 + 241.5 − 132 = −0.75 exactly,
    // NPV = −0.75 / 1.1025 = −100/147, NAV = −0.75 · 0.05 / 0.1025 = −15/41;
    // the rates of return 10 % and 20 %, the roots of −100y² + 230y − 132.
    void resultsAndNotesOfTwoRates()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        setRates(w, QStringLiteral("0.05"));
        QTest::keyClick(GuiSession::find(w, "txtRate"), Qt::Key_Return);  // the default button
        QCOMPARE(s->messages.texts(), QStringList{});
        // By hand at 5 %: the payback is 100 / 230 = 0.4347826, and discounted 100 / (230 / 1.05)
        // = 0.4565217. The outlays' present value is 100 + 132 / 1.1025 = 219.7279, so the index
        // is 219.0476 / 219.7279 = 0.996904 and the modified rate √(241.5 / 219.7279) − 1 =
        // 0.04837335.
        const std::pair<const char*, const char*> expected[] = {
            {"txtNpv", "-0.6802721088"}, {"txtNav", "-0.3658536585"},
            {"txtNfv", "-0.75"},         {"txtMirr", "0.04837335"},
            {"txtPayback", "0.4347826"}, {"txtDiscPayback", "0.4565217"},
            {"txtPi", "0.996904"},
        };
        for (const auto& [field, text] : expected)
            QCOMPARE(GuiSession::text(w, field), QString::fromUtf8(text));
        // The smaller rate comes first.
        QCOMPARE(irrText(w), QStringLiteral("0.1\n0.2"));
        const QString note = GuiSession::find<QLabel>(w, "lblNote")->text();
        // With two rates the number alone would mislead, so the note has to say how many there
        // are.
        QVERIFY2(note.contains(QStringLiteral("2 つ")), qPrintable(note));
        // An edit leaves no stale result behind.
        typeCell(w, 2, 1, QStringLiteral("-131"));
        QCOMPARE(GuiSession::text(w, "txtNpv"), QString());
        QCOMPARE(irrText(w), QString());
    }

    void noRateAndEveryRate_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("irr");
        // Two receipts and no payment: the present value is above 0 at each rate over −1, so there
        // is no rate of return.
        QTest::newRow("no sign change") << "100\r\n50\r\n"
                                        << "なし";
        // With nothing but zeros the present value is 0 at whatever rate, the opposite case, and
        // it needs a text of its own.
        QTest::newRow("every amount 0") << "0\r\n0\t3\r\n"
                                        << "すべての利率";
    }
    void noRateAndEveryRate()
    {
        QFETCH(QString, block);
        QFETCH(QString, irr);
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, block);
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(irrText(w), irr);
        // Neither case is an error: no message is shown, and the explanation goes to the note.
        QVERIFY(!GuiSession::find<QLabel>(w, "lblNote")->text().isEmpty());
    }

    // The profile crosses its zero line where its rings are, one ring a rate
    // of return; the flow has its receipts above the axis and payments below.
    void picturesShowTheFlowsAndMarkTheRoots()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        // A fixed, roomy size, so that the two crossings and their rings lie well apart in the
        // picture.
        w->resize(1000, 760);
        pasteAtTop(w, kTwoRates);
        setRates(w, QStringLiteral("0.05"));
        GuiSession::click(w, "cmdCalc");
        auto* profile = GuiSession::find<CashFlowPicture>(w, "picProfile");
        auto* flow = GuiSession::find<CashFlowPicture>(w, "picFlow");
        QVERIFY(profile && flow);
        // In RGB32 each pixel is opaque, so pixel() can be compared directly with qRgb values.
        const QImage image = profile->Image().convertToFormat(QImage::Format_RGB32);
        const QList<int> rings = Clusters(ColumnsWith(image, qRgb(220, 0, 0)));
        QVERIFY2(!rings.isEmpty(), "no ring drawn");
        // Where the curve crosses: black pixels on both sides of the zero line's row.
        int zeroRow = -1;
        // The zero line is the first row from the top with its grey on more than half of the
        // width. Texts and short ticks of the same grey do not reach that.
        for (int y = 0; y < image.height() && zeroRow < 0; ++y) {
            int grey = 0;
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixel(x, y) == qRgb(128, 128, 128);
            if (grey > image.width() / 2) zeroRow = y;
        }
        QVERIFY2(zeroRow > 0, "no zero line");
        // Looks outwards from the zero line, one row further up and down at a time, and the first
        // dark pixel decides. It starts at a distance of 1, so the line's own row does not count.
        const auto curveSide = [&](int x) {
            // −1 above the zero line, +1 below, 0 not found
            for (int d = 1; d < image.height(); ++d) {
                for (int sign : {-1, 1}) {
                    const int y = zeroRow + sign * d;
                    // Past one edge the other side may still have rows, so the search skips this
                    // pixel and goes on.
                    if (y < 0 || y >= image.height()) continue;
                    if (qGray(image.pixel(x, y)) < 40 && qRed(image.pixel(x, y)) < 60) return sign;
                }
            }
            return 0;
        };
        QList<int> crossings;
        int side = curveSide(2);
        for (int x = 3; x < image.width() - 2; ++x) {
            const int now = curveSide(x);
            // A column without a curve pixel gives 0 and leaves the last known side in place, so a
            // gap does not hide a crossing: the sides −1, 0, 1 give one crossing, at the third
            // column.
            if (now != 0 && side != 0 && now != side) crossings << x;
            if (now != 0) side = now;
        }
        // The rings, less the given rate's label line, are the crossings.
        QCOMPARE(crossings.size(), 2);
        for (int x : crossings) {
            bool ringed = false;
            // A ring's middle and the crossing found may differ by up to 4 pixels, because the
            // curve has a width and the side changes only once the curve has left the zero line's
            // row. Red marks that are no ring may be in the list; they do no harm, as only the
            // crossings are gone through.
            for (int ring : rings) ringed = ringed || std::abs(ring - x) <= 4;
            QVERIFY2(ringed, qPrintable(QStringLiteral("crossing at %1, rings at %2")
                                            .arg(x)
                                            .arg(QString::number(rings.size()))));
        }
        // Both rates of return and the given rate are in the description too, for a user who
        // cannot see the picture.
        QVERIFY(profile->accessibleDescription().contains(QStringLiteral("0.1")));
        QVERIFY(profile->accessibleDescription().contains(QStringLiteral("0.2")));
        QVERIFY(profile->accessibleDescription().contains(QStringLiteral("0.05")));

        const QImage arrows = flow->Image().convertToFormat(QImage::Format_RGB32);
        // The axis: the row with the most black pixels.
        int axis = 0, most = 0;
        for (int y = 0; y < arrows.height(); ++y) {
            int black = 0;
            for (int x = 0; x < arrows.width(); ++x) black += arrows.pixel(x, y) == qRgb(0, 0, 0);
            // Of rows with equal counts the upper one is kept, so an axis two pixels thick is
            // taken at its top row.
            if (black > most) {
                most = black;
                axis = y;
            }
        }
        QVERIFY(most > arrows.width() / 2);
        int receiptsAbove = 0, paymentsBelow = 0, wrongSide = 0;
        for (int y = 0; y < arrows.height(); ++y) {
            for (int x = 0; x < arrows.width(); ++x) {
                const QRgb c = arrows.pixel(x, y);
                // The conditional picks one of two counters and the ++ raises the one picked. The
                // axis row itself counts as right for both colours, since an arrow begins there.
                // Blended pixels match neither colour and are left out.
                if (c == qRgb(0, 0, 160)) (y <= axis ? receiptsAbove : wrongSide)++;
                if (c == qRgb(176, 0, 0)) (y >= axis ? paymentsBelow : wrongSide)++;
            }
        }
        QVERIFY(receiptsAbove > 0);
        QVERIFY(paymentsBelow > 0);
        QCOMPARE(wrongSide, 0);
    }

    // Where the curve leaves the picture it ends at the edge: a flat stretch along the top or
    // the bottom would read as values that the flows do not have.
    void profileEndsWhereItLeavesThePicture_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("rate");
        // Both run off below towards −1, the plant by its removal cost; the third runs off above.
        QTest::newRow("a plant with a removal cost")
            << QStringLiteral("-5000\t1\r\n1200\t2\r\n400\t1\r\n1200\t7\r\n-1500\t1\r\n")
            << QStringLiteral("0.1");
        QTest::newRow("two rates") << kTwoRates << QStringLiteral("0.05");
        // The last amount rules near −1, where it is divided by the highest power of 1 + i: −132
        // pulls the curve down without end, 132 pushes it up. This row therefore tests the upper
        // edge.
        QTest::newRow("two rates, the signs turned")
            << QStringLiteral("100\r\n-230\r\n132\r\n") << QStringLiteral("0.05");
    }
    void profileEndsWhereItLeavesThePicture()
    {
        QFETCH(QString, block);
        QFETCH(QString, rate);
        frmCashFlow* w = open();
        QVERIFY(w);
        w->resize(1000, 760);
        pasteAtTop(w, block);
        setRates(w, rate);
        GuiSession::click(w, "cmdCalc");
        const QImage image = GuiSession::find<CashFlowPicture>(w, "picProfile")
                                 ->Image()
                                 .convertToFormat(QImage::Format_RGB32);
        // All three channels have to be dark, which takes in the black curve with its darker edges
        // but not a strong blue or red.
        const auto curve = [&](int x, int y) {
            const QRgb c = image.pixel(x, y);
            return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
        };
        // The longest run of the curve's pixels along a row.
        const auto longestRun = [&](int y) {
            int longest = 0, run = 0;
            for (int x = 0; x < image.width(); ++x) {
                // A pixel off the curve sets the run back to 0, so separate pieces in one row are
                // not added up.
                run = curve(x, y) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            return longest;
        };
        // The first and last rows with a dark pixel are the highest and lowest points drawn. A
        // curve held at the edge would lie flat in one of them.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (longestRun(y) == 0) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        QVERIFY2(top >= 0, "no curve drawn");
        for (const int y : {top, bottom}) {
            // A twelfth of the width leaves room for a rounded peak: in a picture 600 pixels wide
            // a run must stay below 50. A curve drawn along the edge would go well beyond that.
            QVERIFY2(longestRun(y) < image.width() / 12,
                     qPrintable(QStringLiteral("a run of %1 of %2 pixels along row %3")
                                    .arg(longestRun(y))
                                    .arg(image.width())
                                    .arg(y)));
        }
    }

    // Drawn for the screen: at 2× the picture has detail finer than a logical pixel.
    void picturesCopyAsImagesAtTheScreensRatio()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        GuiSession::click(w, "cmdCalc");
        auto* profile = GuiSession::find<CashFlowPicture>(w, "picProfile");
        // The keyboard's kind of request, which has to open the same menu as a right click.
        // sendEvent returns with the menu still up, so the menu may not run a loop of its own.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                profile->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(profile, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("図をコピー(&C)"));
        menu->actions().front()->trigger();
        // Triggering the action from code does not close the popup, and one left open would go on
        // taking the input.
        menu->close();
        const QImage copied = QGuiApplication::clipboard()->image();
        // The copy is measured in device pixels and without the frame: contents of 300 × 200 at a
        // ratio of 2 give 600 × 400.
        QCOMPARE(copied.size(), profile->contentsRect().size() * profile->devicePixelRatioF());
        // Not blank: more than a few colours.
        QSet<QRgb> colours;
        for (int y = 0; y < copied.height(); y += 2)
            for (int x = 0; x < copied.width(); x += 2) colours.insert(copied.pixel(x, y));
        QVERIFY(colours.size() > 3);
        // Drawn for the screen: on a scaled one, with detail finer than a logical pixel,
        // which a picture drawn at 1x and enlarged does not have.
        if (profile->devicePixelRatioF() >= 2) {
            // A picture drawn at 1x and enlarged to 2x consists of blocks of 2 × 2 equal pixels,
            // starting at even places. One such block with two colours in it proves that the
            // drawing was done at the finer scale.
            bool finer = false;
            for (int y = 0; y + 1 < copied.height() && !finer; y += 2) {
                for (int x = 0; x + 1 < copied.width() && !finer; x += 2) {
                    const QRgb c = copied.pixel(x, y);
                    finer = copied.pixel(x + 1, y) != c || copied.pixel(x, y + 1) != c ||
                            copied.pixel(x + 1, y + 1) != c;
                }
            }
            QVERIFY(finer);
        }
    }

    void copyAllGivesTheTableThenEveryField()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        setRates(w, QStringLiteral("0.05"));
        GuiSession::click(w, "cmdCalc");
        w->MenuCommand("mnuEditCopyAll")->trigger();
        const QString block = Clipboard();
        QVERIFY(block.endsWith(QStringLiteral("\r\n")));
        // Looks for a line feed with no carriage return before it, so that the block has the one
        // kind of line ending throughout.
        QVERIFY(!block.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        const QStringList lines = CrLfLines(block);
        QCOMPARE(lines.mid(0, 5), (QStringList{"金額\t回数", "-100\t1", "230\t1", "-132\t1", ""}));
        // The captions are read from the labels, found by swapping txt for lbl in the field's
        // name, so the expected lines follow the window's own texts.
        QStringList fields;
        for (const char* name :
             {"txtRate", "txtFinance", "txtReinvest", "txtNpv", "txtNav", "txtNfv"})
            fields << GuiSession::find<QLabel>(
                          w, qPrintable(QString::fromLatin1(name).replace(QStringLiteral("txt"),
                                                                          QStringLiteral("lbl"))))
                              ->text() +
                          QLatin1Char('\t') + GuiSession::text(w, name);
        QCOMPARE(lines.mid(5, 6), fields);
        // The second rate of return has an empty caption before its tab, which keeps the values in
        // one column when pasted into a spreadsheet.
        QCOMPARE(lines.mid(11, 2), (QStringList{"内部収益率\t0.1", "\t0.2"}));
        QCOMPARE(lines.mid(13).size(), 4);
        QCOMPARE(lines.at(13), QStringLiteral("修正内部収益率\t") + GuiSession::text(w, "txtMirr"));
        QCOMPARE(lines.at(16), QStringLiteral("収益性指数\t") + GuiSession::text(w, "txtPi"));
        // Ctrl+C on a button copies the same; pasted back, the table is the same.
        GuiSession::find(w, "cmdHelp")->setFocus();
        // Emptied first, or the earlier copy would still be there and the next check would pass
        // without the key doing anything.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(GuiSession::find(w, "cmdHelp"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), block);
        const QStringList table = TableTexts(grid(w));
        w->MenuCommand("mnuFileNew")->trigger();  // the paste was a change
        // No answer was scripted, so the question was cancelled and the table has to be as it was.
        QCOMPARE(m_dialogs.asked, 1);
        m_dialogs.answers = {};
        QCOMPARE(TableTexts(grid(w)), table);  // cancelled: kept
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
        w->MenuCommand("mnuFileNew")->trigger();
        QCOMPARE(TableTexts(grid(w)), QStringList{" |  | "});
        // The block holds the results as well as the table. The paste takes the rows up to the
        // blank line and does not refuse the lines after it.
        pasteAtTop(w, block);
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(TableTexts(grid(w)), table);
    }

    void ctrlCWithCellsSelectedCopiesThem()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, QStringLiteral("-100\t1\r\n230\t2\r\n-132\t1\r\n"));
        grid(w)->setFocus();
        // Two rows, the period and amount columns. The copy has the cells as shown, the period
        // range included, and nothing of the count column that was not selected.
        grid(w)->selectionModel()->select(
            QItemSelection(model(w)->index(1, 0), model(w)->index(2, 1)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid(w), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), QStringLiteral("1–2\t230\r\n3\t-132\r\n"));
        // In a field with a selection, the field's own copy.
        auto* rate = GuiSession::find<QLineEdit>(w, "txtRate");
        rate->setText(QStringLiteral("0.125"));
        rate->setFocus();
        // Three characters from position 2 of "0.125" are "125".
        rate->setSelection(2, 3);
        QTest::keyClick(rate, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), QStringLiteral("125"));
        // Without one, the whole window.
        rate->deselect();
        QTest::keyClick(rate, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), w->CopyText());
    }

    // Unsaved changes are asked about before they would be lost.
    void theSavePromptGuardsEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");  // the window and its table stay
        using A = CashFlowDialogs::Answer;
        // Four ways out by three answers make twelve rows. Cancelling is the one answer that keeps
        // the document, whichever way was taken.
        for (const char* way : {"close", "new", "open", "end"}) {
            QTest::addRow("%s, cancelled", way) << way << int(A::Cancel) << true;
            QTest::addRow("%s, not saved", way) << way << int(A::Discard) << false;
            QTest::addRow("%s, saved", way) << way << int(A::Save) << false;
        }
    }
    void theSavePromptGuardsEveryWayOut()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, kept);
        frmCashFlow* w = open();
        QVERIFY(w);
        const QString other = path(QStringLiteral("other.csv"));
        // One amount with no header and no count; opened, it shows as period 0 with the count 1.
        QVERIFY(WriteBytes(other, "5\r\n"));
        m_dialogs.openPath = other;
        m_dialogs.savePath = path(QStringLiteral("saved.csv"));
        // The path is shared by the twelve rows, and whether the file exists is what tells a save
        // from the other answers below.
        QFile::remove(m_dialogs.savePath);
        pasteAtTop(w, kTwoRates);
        const QStringList table = TableTexts(grid(w));
        m_dialogs.answers = {CashFlowDialogs::Answer(answer)};
        QSignalSpy ended(s->app.get(), &App::Ended);
        // The window may be deleted when it closes. The guarded pointer then turns null, while w
        // would dangle, so w is used below only where the window is expected to be there.
        QPointer<frmCashFlow> window = w;
        // One action a way. Ending goes through the main window's button, so there the question
        // comes from another window than the one closed.
        if (way == "close") GuiSession::click(w, "cmdClose");
        if (way == "new") w->MenuCommand("mnuFileNew")->trigger();
        if (way == "open") w->MenuCommand("mnuFileOpen")->trigger();
        if (way == "end") GuiSession::click(main(), "cmdEnd");
        // Lets the pending events run, a delayed deletion among them, before the window's state is
        // read.
        GuiSession::settle();
        QCOMPARE(m_dialogs.asked, 1);
        QCOMPARE(QFile::exists(m_dialogs.savePath),
                 CashFlowDialogs::Answer(answer) == CashFlowDialogs::Answer::Save);
        const bool windowGoes = way == "close" || way == "end";
        // Gone means deleted or hidden, as either is a closed window to the user. New and open
        // replace the document and leave the window in place.
        QCOMPARE(window.isNull() || !window->isVisible(), windowGoes && !kept);
        // The app ends once, and only when ending was chosen and not cancelled.
        QCOMPARE(ended.count(), way == "end" && !kept ? 1 : 0);
        if (kept) {
            QCOMPARE(TableTexts(grid(w)), table);
            QVERIFY(w->isWindowModified());
            QVERIFY(main()->isVisible());
        } else if (way == "new") {
            QCOMPARE(TableTexts(grid(w)), QStringList{" |  | "});
        } else if (way == "open") {
            QCOMPARE(TableTexts(grid(w)), (QStringList{"0 | 5 | 1", " |  | "}));
        }
        if (window && !kept && !windowGoes) {
            // The answered document is no longer asked about.
            QVERIFY(!window->isWindowModified());
        }
    }

    // The main window's close box, with changes kept open by キャンセル.
    void theMainWindowsCloseBoxAsksToo()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        QSignalSpy ended(s->app.get(), &App::Ended);
        // No answer is scripted, so the question is cancelled, and close() returns false because
        // the close was not accepted. Neither window may have gone by then.
        QVERIFY(!main()->close());
        QCOMPARE(m_dialogs.asked, 1);
        QVERIFY(main()->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(ended.count(), 0);
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
        QVERIFY(main()->close());
        // One signal over both attempts, so the cancelled one has sent none.
        QCOMPARE(ended.count(), 1);
    }

    // Saved, closed and opened again, in a folder and a file of Japanese
    // names: the same table, and the file's bytes as written.
    void aFileRoundTripsThroughTheWindow()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        // Tabs part the columns, so the commas inside the amount are grouping and not separators.
        pasteAtTop(w, QStringLiteral("-1,000,000\t1\r\n0.0000003\t2\r\n△500\t1\r\n"));
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("資料")));
        const QString file = path(QStringLiteral("資料/設備計画.csv"));
        m_dialogs.savePath = file;
        QTest::keyClick(grid(w), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(m_dialogs.suggestedSave, QStringLiteral("キャッシュフロー.csv"));
        // The amounts are written plainly: no grouping, no exponent for 0.0000003, and a minus for
        // the triangle, so the comma in the file is free to part the columns.
        QCOMPARE(FileBytes(file), QByteArray("\xEF\xBB\xBF") +
                                      QStringLiteral("金額,回数\r\n").toUtf8() +
                                      "-1000000,1\r\n0.0000003,2\r\n-500,1\r\n");
        QCOMPARE(w->windowTitle(), QStringLiteral("設備計画.csv[*] - キャッシュフロー"));
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("設備計画.csv - キャッシュフロー"));
        QVERIFY(!w->isWindowModified());
        const QStringList table = TableTexts(grid(w));
        // A change marks the title; 保存 writes to the same file without a question.
        typeCell(w, 3, 1, QStringLiteral("7"));
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("設備計画.csv* - キャッシュフロー"));
        // With no path to hand out, a save that asked for one could not reach the file, so the
        // bytes checked next prove that it went straight there.
        m_dialogs.savePath.clear();
        w->MenuCommand("mnuFileSave")->trigger();
        QVERIFY(FileBytes(file).endsWith("-500,1\r\n7,1\r\n"));
        QVERIFY(!w->isWindowModified());
        // Undoing past the save makes the table differ from the file again, which is why the close
        // below needs an answer. The file keeps the 7.
        w->MenuCommand("mnuEditUndo")->trigger();
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
        w->close();
        GuiSession::settle();
        // As the command line opens it.
        s->app->OpenCashFlowFile(file);
        // Fetched anew, because the window closed above may be deleted and the old pointer with
        // it.
        w = s->app->ExistingCashFlowWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(TableTexts(grid(w)).mid(0, 3), table.mid(0, 3));
        // The counts 1, 2 and 1 above take the periods 0, 1–2 and 3, so the 7 is at period 4. It
        // was typed with a blank count and comes back from the file with 1.
        QCOMPARE(TableTexts(grid(w)).at(3), QStringLiteral("4 | 7 | 1"));
        QCOMPARE(w->FilePath(), QFileInfo(file).absoluteFilePath());
    }

    // A table emptied and saved is the header alone, and opens as the empty table; 計　算 on it
    // still asks for the first amount.
    void anEmptyTableRoundTripsAsTheHeaderAlone()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        grid(w)->setFocus();
        // The cells of the three filled rows are selected and their rows removed; the blank last
        // row always stays, so what is left is the empty table.
        grid(w)->selectionModel()->select(
            QItemSelection(model(w)->index(0, 1), model(w)->index(2, 2)),
            QItemSelectionModel::ClearAndSelect);
        w->MenuCommand("mnuEditDelete")->trigger();
        QCOMPARE(TableTexts(grid(w)), QStringList{" |  | "});
        QVERIFY(w->isWindowModified());
        const QString file = path(QStringLiteral("空.csv"));
        m_dialogs.savePath = file;
        QTest::keyClick(grid(w), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(FileBytes(file),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("金額,回数\r\n").toUtf8());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("空.csv - キャッシュフロー"));

        // Filled again, so that opening the file has something to replace. An open that did
        // nothing would leave these rows and fail the check. They are a change, too, and so the
        // question needs its Discard.
        pasteAtTop(w, kTwoRates);
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
        m_dialogs.openPath = file;
        QTest::keyClick(grid(w), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(TableTexts(grid(w)), QStringList{" |  | "});
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->FilePath(), QFileInfo(file).absoluteFilePath());
        GuiSession::click(w, "cmdCalc");
        // The empty file opens without complaint; the missing amount is a fault only when there is
        // something to calculate.
        QCOMPARE(s->messages.texts(), QStringList{"1 行目の金額が数値ではありません。"});
        s->messages.shown.clear();
    }

    // A name that holds the title's own mark for changes shows as it is.
    void aFileNamedWithTheMarkShowsItsName()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows allows no * in a file name");
#else
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        // In a window title Qt reads [*] as the place of the mark for changes, so a name that
        // contains it has to be escaped. The checks read the platform window's title, where the
        // escape is already resolved.
        m_dialogs.savePath = path(QStringLiteral("案[*].csv"));
        w->MenuCommand("mnuFileSave")->trigger();
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("案[*].csv - キャッシュフロー"));
        typeCell(w, 3, 1, QStringLiteral("7"));
        // The name's own [*] stays as text, and the real mark comes after the name.
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("案[*].csv* - キャッシュフロー"));
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
#endif
    }

    void filesOfBothEncodingsAndBadLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("table");  // empty: refused, the table as it was
        QTest::addColumn<QString>("message");
        // The counts 1, 2, 1, 7 and 1 give the periods 0, 1–2, 3, 4–10 and 11. Both encodings have
        // to give this same table.
        const QStringList plant{"0 | -5000 | 1",   "1–2 | 1200 | 2", "3 | 400 | 1",
                                "4–10 | 1200 | 7", "11 | -1500 | 1", " |  | "};
        QTest::newRow("CP932 with a Japanese header") << "cashflow-plant-cp932.csv" << plant << "";
        QTest::newRow("UTF-8 with a BOM and a Japanese header")
            << "cashflow-plant-utf8.csv" << plant << "";
        QTest::newRow("a bad amount on line 3")
            << "bad-amount" << QStringList{} << "3 行目: 金額が数値ではありません。";
        QTest::newRow("a bad count on line 2")
            << "bad-count" << QStringList{} << "2 行目: 回数は 1 から 9999 までの整数です。";
        // Blank lines are counted as well: the third line of this file is empty, and the quoted
        // amount is on the seventh. The number named is thus the one a text editor shows.
        QTest::newRow("an amount of 16 digits on line 7")
            << "sixteen-digits" << QStringList{} << "7 行目: 金額は有効数字 15 桁までです。";
        // Hostile files: NUL bytes inside a line, and CP932 cut in the middle of a character.
        QTest::newRow("NUL bytes in an amount")
            << "nul-bytes" << QStringList{} << "2 行目: 金額が数値ではありません。";
        QTest::newRow("CP932 with a lead byte and no trail byte")
            << "cp932-cut" << QStringList{} << "bad.csv は文字を読めないファイルです。";
    }
    void filesOfBothEncodingsAndBadLines()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, table);
        QFETCH(QString, message);
        // Holds for the two files of the test data. The other names put a path in the temporary
        // folder in its place.
        QString source = QStringLiteral(ORVANTA_TEST_DATA "/") + file;
        if (file == "bad-amount") {
            source = path(QStringLiteral("bad.csv"));
            QVERIFY(WriteBytes(source, "amount\r\n-100\r\n12x\r\n"));
        } else if (file == "bad-count") {
            source = path(QStringLiteral("bad.csv"));
            QVERIFY(WriteBytes(source, "-100,1\n50,1.5\n"));
        } else if (file == "sixteen-digits") {
            source = path(QStringLiteral("bad.csv"));
            QVERIFY(WriteBytes(source,
                               "-100,1\r\n1,2\r\n\r\n3\r\n4\r\n5\r\n"
                               "\"1,234,567,890,123,456\",1\r\n"));
        } else if (file == "nul-bytes") {
            source = path(QStringLiteral("bad.csv"));
            // The length is given because the text has NULs in it: 8 bytes for the first line with
            // its ending, then 5, two NULs, ",1" and CR LF make 15. Without it the content would
            // stop at the 5.
            QVERIFY(WriteBytes(source, QByteArray("-100,1\r\n5\0\0,1\r\n", 15)));
        } else if (file == "cp932-cut") {
            // 金額 in CP932, a line, then the first byte of a two-byte character at the end.
            source = path(QStringLiteral("bad.csv"));
            // 0x81 begins a two-byte character in CP932, and nothing follows it. The text cannot
            // be decoded, so the message names the file and no line.
            QVERIFY(WriteBytes(source, "\x8b\xe0\x8a\x7a\r\n-100\r\n\x81"));
        }
        frmCashFlow* w = open();
        QVERIFY(w);
        // An unsaved table of its own, which a refused file must leave as it is.
        typeCell(w, 0, 1, QStringLiteral("42"));
        m_dialogs.answers = {CashFlowDialogs::Answer::Discard};
        m_dialogs.openPath = source;
        QTest::keyClick(grid(w), Qt::Key_O, Qt::ControlModifier);
        if (message.isEmpty()) {
            QCOMPARE(s->messages.texts(), QStringList{});
            QCOMPARE(TableTexts(grid(w)), table);
            QVERIFY(!w->isWindowModified());
            QCOMPARE(w->windowTitle(),
                     QFileInfo(source).fileName() + QStringLiteral("[*] - キャッシュフロー"));
        } else {
            QCOMPARE(s->messages.texts(), QStringList{message});
            s->messages.shown.clear();
            // The answer was to discard the change, and yet the 42 is still there: the table is
            // given up only once the new file has been read without a fault.
            QCOMPARE(TableTexts(grid(w)), (QStringList{"0 | 42 | ", " |  | "}));
            QCOMPARE(w->windowTitle(), QStringLiteral("キャッシュフロー[*]"));
        }
    }

    // A save that fails says so, keeps the mark, and leaves the file it had.
    void aFailedSaveKeepsTheOldFileAndTheMark()
    {
        frmCashFlow* w = open();
        QVERIFY(w);
        pasteAtTop(w, kTwoRates);
        const QString file = path(QStringLiteral("plant.csv"));
        m_dialogs.savePath = file;
        w->MenuCommand("mnuFileSave")->trigger();
        // Kept as read back, to compare with after the failed save.
        const QByteArray saved = FileBytes(file);
        // A change not in the file, so the mark is set and has to stay set.
        typeCell(w, 3, 1, QStringLiteral("1"));
        // A folder that is a regular file: no one, root included, writes there.
        const QString notAFolder = path(QStringLiteral("memo.txt"));
        QVERIFY(WriteBytes(notAFolder, "a file\n"));
        m_dialogs.savePath = notAFolder + QStringLiteral("/plant.csv");
        w->MenuCommand("mnuFileSaveAs")->trigger();
        QCOMPARE(s->messages.texts(), QStringList{QStringLiteral("plant.csv を保存できません。")});
        s->messages.shown.clear();
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->windowTitle(), QStringLiteral("plant.csv[*] - キャッシュフロー"));
        // Neither path was touched: the file of the earlier save has its old bytes, and the
        // regular file in the folder's place has its own.
        QCOMPARE(FileBytes(file), saved);
        QCOMPARE(FileBytes(notAFolder), QByteArray("a file\n"));
    }

    // The toolkit's own question and file dialog behind the seam, answered
    // from inside their modal loops.
    void theToolkitsDialogsAskAndChoose_data()
    {
        QTest::addColumn<QString>("press");  // a button's text, or "Esc"
        QTest::addColumn<int>("answer");
        using A = CashFlowDialogs::Answer;
        QTest::newRow("保存") << "保存" << int(A::Save);
        QTest::newRow("保存しない") << "保存しない" << int(A::Discard);
        QTest::newRow("キャンセル") << "キャンセル" << int(A::Cancel);
        QTest::newRow("Esc cancels") << "Esc" << int(A::Cancel);
    }
    void theToolkitsDialogsAskAndChoose()
    {
        QFETCH(QString, press);
        QFETCH(int, answer);
        // The real dialogs here, in place of the scripted ones the other tests use.
        SystemCashFlowDialogs dialogs;
        QStringList buttons;
        QString text, defaultButton;
        // Queued before the call that opens the box and run by the box's own event loop, since
        // AskSave does not return until it is answered. Capturing by reference is sound because
        // the locals are still alive then.
        QTimer::singleShot(0, main(), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (press == "Esc") {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) b->click();
        });
        QCOMPARE(int(dialogs.AskSave(main())), answer);
        QCOMPARE(text, QStringLiteral("変更を保存しますか？"));
        // The platforms order the buttons differently, so they are compared sorted.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"キャンセル", "保存", "保存しない"}));
        QCOMPARE(defaultButton, QStringLiteral("保存"));

        // A name typed without its ending is saved as CSV.
        bool saving = false;
        const QString typed = path(QStringLiteral("計画"));
        QTimer::singleShot(0, main(), [&] {
            // Works on Qt's own file dialog: a native one would not be found as a modal widget.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            dialog->selectFile(typed);
            // QFileDialog declares accept() protected, while in QDialog it is public. The call is
            // virtual, so the file dialog's own version runs, with its checks.
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's own 保存 button
        });
        // The path suggested has another name, so the result must come from the name typed, with
        // .csv added to it.
        QCOMPARE(dialogs.SavePath(main(), path(QStringLiteral("キャッシュフロー.csv"))),
                 typed + QStringLiteral(".csv"));
        QVERIFY(saving);
    }
};

// Makes the main function, with the QApplication the widgets need. The .moc file is included after
// it because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(CashFlowWindowTest)
#include "CashFlowWindowTest.moc"
