// Results that leave the window: Ctrl+C and the fields' context menus of the
// calculation windows, read back from the clipboard.
#include <QClipboard>
#include <QMenu>
#include <QWindow>

#include "GuiTest.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

// Both windows after 計　算 on the start-up values.
const QString kValueBlock = QStringLiteral(
    "現価（P）\t1\r\n年価（M/U/A）\t0.1172305\r\n終価（S）\t1.343916\r\n"
    "利率（i）\t0.03\r\n期間（n）\t10\r\n変動率（h）\t0.02\r\n");
const QString kPeriodBlock = QStringLiteral(
    "投資（C）\t3\r\n報収（R）\t0.3\r\n回収期間（n）\t12.06662\r\n利率（i）\t0.03\r\n");

// The rate window after 計　算 on the start-up values: 10 payments of 0.1 (as
// stored, a little above 0.1) repay 1 at a rate just above 0. Its block names
// the case and the kind; 等価 has no 変動率.
const QString kRateBlock = QStringLiteral(
    "利率\t等価・期末・現価と年価\r\n現価（P）\t1\r\n年価（M）\t0.1\r\n終価（S）\t1\r\n"
    "利率（i）\t2.709302E-09\r\n期間（n）\t10\r\n");

const QString kUntouched = QStringLiteral("<untouched>");

QString Clipboard() { return QGuiApplication::clipboard()->text(); }

QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << action->text();
    }
    return texts;
}

}  // namespace

class ClipboardTest : public test::GuiTest {
    Q_OBJECT

private:
    void beforeSession() override { QGuiApplication::clipboard()->setText(kUntouched); }

    // The window after 計　算.
    QWidget* calculated(Win window)
    {
        QWidget* w = ask(window);
        if (w) GuiSession::click(w, "cmdCalc");
        return w;
    }

    // A right click on the field as the window system delivers it (a disabled
    // field gets no event of its own); the menu that pops up.
    static QMenu* rightClick(QWidget* window, const char* field)
    {
        QWidget* f = GuiSession::find(window, field);
        if (!f) return nullptr;
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                          f->mapTo(window, f->rect().center()));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

private slots:
    void ctrlCWithoutASelectionCopiesEveryField_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("block");
        QTest::newRow("value conversion, in a field") << Win::Value << "txtn" << kValueBlock;
        QTest::newRow("value conversion, on a button") << Win::Value << "cmdClear" << kValueBlock;
        QTest::newRow("payback period, in a field") << Win::Period << "txtC" << kPeriodBlock;
        QTest::newRow("rate, on an option") << Win::Rate << "optPM" << kRateBlock;
    }
    void ctrlCWithoutASelectionCopiesEveryField()
    {
        QFETCH(Win, window);
        QFETCH(QString, focus);
        QFETCH(QString, block);
        QWidget* w = calculated(window);
        QVERIFY(w);
        QWidget* target = GuiSession::find(w, qPrintable(focus));
        target->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->deselect();
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), block);
        // Two columns a spreadsheet can take: caption and text, line by line.
        for (const QString& line : block.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            QCOMPARE(line.split('\t').size(), 2);
    }

    // The rate window's block for each kind: its case, the kind's letter, and
    // 変動率 only for 等比; a result without a value copies as empty. Results
    // computed apart from the program.
    void theRateBlockNamesTheCase_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("inputs");  // field=text
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("block");
        QTest::newRow("等比 期首 年価と終価")
            << QStringList{"optRatR", "optBegR", "optMS"}
            << QStringList{"txtM=100", "txtS=2500", "txtn=15", "txth=0.03"} << ""
            << "利率\t等比・期首・年価と終価\r\n現価（P）\t1415.767\r\n年価（A）\t100\r\n"
               "終価（S）\t2500\r\n利率（i）\t0.03863561\r\n期間（n）\t15\r\n変動率（h）\t0.03\r\n";
        QTest::newRow("等差 期末 現価と終価, one period")
            << QStringList{"optDefR", "optEndR", "optPS"}
            << QStringList{"txtP=100", "txtS=121", "txtn=1"} << "年価は計算できません。"
            << "利率\t等差・期末・現価と終価\r\n現価（P）\t100\r\n年価（U）\t\r\n"
               "終価（S）\t121\r\n利率（i）\t0.21\r\n期間（n）\t1\r\n";
        QTest::newRow("等価 期首 現価と年価")
            << QStringList{"optEquR", "optBegR", "optPM"}
            << QStringList{"txtP=100", "txtM=15", "txtn=10"} << ""
            << "利率\t等価・期首・現価と年価\r\n現価（P）\t100\r\n年価（M）\t15\r\n"
               "終価（S）\t269.1714\r\n利率（i）\t0.104086\r\n期間（n）\t10\r\n";
    }
    void theRateBlockNamesTheCase()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, inputs);
        QFETCH(QString, note);
        QFETCH(QString, block);
        QWidget* w = ask(Win::Rate);
        QVERIFY(w);
        for (const QString& option : options) GuiSession::click(w, qPrintable(option));
        for (const QString& input : inputs) {
            const QStringList fieldText = input.split('=');
            GuiSession::type(w, qPrintable(fieldText[0]), fieldText[1]);
        }
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), note.isEmpty() ? QStringList{} : QStringList{note});
        s->messages.shown.clear();
        QWidget* target = GuiSession::find(w, "cmdCalc");
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), block);
    }

    // A cell pasted from a spreadsheet brings blanks and its line break; the
    // block shows the number as the reader takes it, in every window.
    void aPastedCellCopiesWithoutItsBlanks_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("line");
        const QString blanks = QStringLiteral("  5000\r\n");
        QTest::newRow("value conversion") << Win::Value << "txtP" << blanks
                                          << "現価（P）\t5000\r\n";
        QTest::newRow("payback period") << Win::Period << "txtC" << blanks
                                        << "投資（C）\t5000\r\n";
        QTest::newRow("rate") << Win::Rate << "txtn" << blanks << "期間（n）\t5000\r\n";
        // A page's no-break and thin spaces and the full-width one, which the reader drops too.
        QTest::newRow("wide blanks") << Win::Value << "txtP"
                                     << QStringLiteral("\u00A0\u2009%1\u3000\u202F\r\n").arg(5000)
                                     << "現価（P）\t5000\r\n";
    }
    void aPastedCellCopiesWithoutItsBlanks()
    {
        QFETCH(Win, window);
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, line);
        QWidget* w = ask(window);
        QVERIFY(w);
        auto* edit = GuiSession::find<QLineEdit>(w, qPrintable(field));
        QGuiApplication::clipboard()->setText(pasted);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The field keeps the blanks before the number as pasted.
        const QString before = pasted.left(pasted.indexOf(QLatin1Char('5')) + 4);
        QVERIFY2(edit->text().startsWith(before), qPrintable(edit->text()));
        edit->deselect();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        const QString block = Clipboard();
        QVERIFY2(block.contains(line), qPrintable(block));
        // No empty line, and every line break is the block's own CR LF.
        QVERIFY2(!block.contains(QStringLiteral("\r\n\r\n")), qPrintable(block));
        QCOMPARE(block.count('\n'), block.count(QStringLiteral("\r\n")));
        QCOMPARE(block.count('\r'), block.count(QStringLiteral("\r\n")));
    }

    void aSelectionCopiesAsUsual()
    {
        QWidget* w = ask(Win::Value);
        GuiSession::type(w, "txtP", QStringLiteral("123.5"));
        auto* edit = GuiSession::find<QLineEdit>(w, "txtP");
        edit->setSelection(1, 2);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), QStringLiteral("23"));
    }

    void aDisabledResultFieldOffersItsTextAndTheBlock_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");  // the entry's access key
        QTest::addColumn<QString>("copied");
        QTest::newRow("終価, コピー") << Win::Value << "txtS" << int(Qt::Key_C) << "1.343916";
        QTest::newRow("終価, すべてコピー")
            << Win::Value << "txtS" << int(Qt::Key_A) << kValueBlock;
        QTest::newRow("年価, コピー") << Win::Value << "txtM" << int(Qt::Key_C) << "0.1172305";
        QTest::newRow("回収期間, コピー") << Win::Period << "txtn" << int(Qt::Key_C) << "12.06662";
        QTest::newRow("回収期間, すべてコピー")
            << Win::Period << "txtn" << int(Qt::Key_A) << kPeriodBlock;
    }
    void aDisabledResultFieldOffersItsTextAndTheBlock()
    {
        QFETCH(Win, window);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, copied);
        QWidget* w = calculated(window);
        QVERIFY(w);
        QVERIFY(!GuiSession::find(w, qPrintable(field))->isEnabled());
        QMenu* menu = rightClick(w, qPrintable(field));
        QVERIFY2(menu, "no menu came up");
        QCOMPARE(Texts(menu),
                 (QStringList{QStringLiteral("コピー(&C)"), QStringLiteral("すべてコピー(&A)")}));
        QTest::keyClick(menu, Qt::Key(key));
        QCOMPARE(Clipboard(), copied);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The toolkit's edit menu, with すべてコピー after it.
    void anEnabledFieldKeepsItsEditMenu()
    {
        QWidget* w = calculated(Win::Value);
        QVERIFY(w);
        QMenu* menu = rightClick(w, "txtP");
        QVERIFY2(menu, "no menu came up");
        const QList<QAction*> actions = menu->actions();
        // Without the toolkit's translation, in English.
        const QStringList texts = Texts(menu);
        QVERIFY2(texts.contains(QStringLiteral("&Copy\tCtrl+C")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("Select All\tCtrl+A")), qPrintable(texts.join('|')));
        QCOMPARE(actions.last()->text(), QStringLiteral("すべてコピー(&A)"));
        QVERIFY(actions.value(actions.size() - 2)->isSeparator());
        actions.last()->trigger();
        QCOMPARE(Clipboard(), kValueBlock);
        menu->close();
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The rate window's results are read-only: the toolkit's menu without its
    // editing entries, and すべてコピー.
    void aReadOnlyResultFieldKeepsTheCopyEntries()
    {
        QWidget* w = calculated(Win::Rate);
        QVERIFY(w);
        auto* rate = GuiSession::find<QLineEdit>(w, "txti");
        QVERIFY(rate->isEnabled() && rate->isReadOnly());
        rate->setFocus();
        rate->selectAll();
        QMenu* menu = rightClick(w, "txti");
        QVERIFY2(menu, "no menu came up");
        const QStringList texts = Texts(menu);
        QVERIFY2(texts.contains(QStringLiteral("&Copy\tCtrl+C")), qPrintable(texts.join('|')));
        QVERIFY2(!texts.contains(QStringLiteral("&Paste\tCtrl+V")), qPrintable(texts.join('|')));
        QCOMPARE(texts.last(), QStringLiteral("すべてコピー(&A)"));
        menu->actions().last()->trigger();
        QCOMPARE(Clipboard(), kRateBlock);
        menu->close();
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
        // The selected text, as from an input.
        QTest::keyClick(rate, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), QStringLiteral("2.709302E-09"));
    }

    // The right click lands beside the fields: no menu, nothing copied.
    void elsewhereNoMenu()
    {
        QWidget* w = calculated(Win::Value);
        QVERIFY(w);
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Clipboard(), kUntouched);
    }
};

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
