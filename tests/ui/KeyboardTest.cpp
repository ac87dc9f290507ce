// What a keyboard user gets from the windows: the focus order, the arrow keys
// in the option groups, Enter, Esc and F1, and the default button.
#include <QAccessible>
#include <QPlainTextEdit>

#include "GuiTest.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::Accessible;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

// Sends real key events to the windows and checks where the focus goes, which selectors change and
// what opens, closes or is calculated. Most tests are driven by tables: a slot ending in _data
// adds the rows, and the slot of the same name runs once for each. A test first sets up the main
// window by clicks, then gets the window under test through openActive(), because keys reach a
// focus widget only in an active window. The selectors and the help windows are condensed into
// strings, so that one comparison covers a whole state and a failure prints it.
QString Selectors(const core::CalcState& s, core::Mode mode)
{
    // The numbers are the raw enum values: "Cat=1 PayV=0 Val=0 PayP=0 value" means that only Cat
    // has moved from its zero value. A mode other than PaybackPeriod reads as "value".
    return QStringLiteral("Cat=%1 PayV=%2 Val=%3 PayP=%4 %5")
        .arg(int(s.Cat))
        .arg(int(s.PayV))
        .arg(int(s.Val))
        .arg(int(s.PayP))
        .arg(mode == core::Mode::PaybackPeriod ? QStringLiteral("payback")
                                               : QStringLiteral("value"));
}

// What the help windows show: each open one's name and texts.
QStringList HelpShown()
{
    // The list is flat, a window's name and then its texts, so two calls compare equal only if the
    // same windows show the same texts in the same order. It is empty when no help window is
    // visible.
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A closed window can stay among the top-level widgets until it is deleted, hence the
        // visibility test. The prefix matches both frmHelp and frmHelp2.
        if (!top->isVisible() || !top->objectName().startsWith(QLatin1String("frmHelp"))) continue;
        out << top->objectName();
        for (auto* text : top->findChildren<QPlainTextEdit*>()) out << text->toPlainText();
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, so openActive() stands in the plain private section,
// where it is not taken for one.
class KeyboardTest : public test::GuiTest {
    Q_OBJECT

private:
    // Opens a window and gives it the keyboard, as the window system does for
    // the window in front.
    QWidget* openActive(Win window)
    {
        // A window that is not there or does not become active gives null. The callers check for
        // that with QVERIFY before they touch the window, which stops the test there.
        QWidget* w = ask(window);
        if (!w) return nullptr;
        w->activateWindow();
        // Activation arrives as an event, not within activateWindow(). Without the wait
        // QApplication::focusWidget() could still be null or lie in another window, and the first
        // key would go astray.
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        return w;
    }

private slots:
    // Tab visits every enabled field and button, and each option group once, at
    // its selected button; Shift+Tab goes the same way back.
    void tabReachesEveryAction_data()
    {
        QTest::addColumn<Win>("window");
        // The selections on the main window decide which fields the other windows enable, so a row
        // for frmValue may start with clicks as well.
        QTest::addColumn<QStringList>("clicks");  // on the main window first
        QTest::addColumn<QStringList>("order");
        QTest::newRow("frmForm1 value mode")
            << Win::Main << QStringList{}
            << QStringList{"optValue", "optEqu",  "optEndV",    "optP",
                           "cmdOK",    "cmdHelp", "cmdVersion", "cmdEnd"};
        // Each clicked option takes over its group's one stop: optRat stands in for optEqu,
        // optBegV for optEndV and optS for optP.
        QTest::newRow("frmForm1 other selections")
            << Win::Main << QStringList{"optRat", "optBegV", "optS"}
            << QStringList{"optValue", "optRat",  "optBegV",    "optS",
                           "cmdOK",    "cmdHelp", "cmdVersion", "cmdEnd"};
        // In payback mode the groups for kind, value timing and given value drop out, and optEndP
        // comes in, as its frame is enabled only in this mode.
        QTest::newRow("frmForm1 payback mode")
            << Win::Main << QStringList{"optPeriod"}
            << QStringList{"optPeriod", "optEndP", "cmdOK", "cmdHelp", "cmdVersion", "cmdEnd"};
        QTest::newRow("frmValue given P")
            << Win::Value << QStringList{}
            << QStringList{"txtP", "txti", "txtn", "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        // Given M, the stop at txtP moves to txtM, and the rate of change adds txth. txtS is in
        // the window's focus chain but is no stop here.
        QTest::newRow("frmValue given M, rate of change")
            << Win::Value << QStringList{"optRat", "optM"}
            << QStringList{"txtM",    "txti",     "txtn",     "txth",
                           "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        QTest::newRow("frmPeriod")
            << Win::Period << QStringList{}
            << QStringList{"txtC", "txtR", "txti", "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        // The two multi-line texts are ordinary stops: Tab has to leave them. A text box that kept
        // the key for itself would hold the walk at txtHelp1.
        QTest::newRow("frmHelp") << Win::Help << QStringList{}
                                 << QStringList{"txtHelp1", "txtHelp2", "cmdReadMe", "cmdExplan",
                                                "cmdClose"};
        QTest::newRow("frmHelp2") << Win::Help2 << QStringList{}
                                  << QStringList{"txtFunc", "txtForm", "txtComm", "cmdClose"};
        QTest::newRow("frmAbout") << Win::About << QStringList{}
                                  << QStringList{"cmdOK", "cmdSysInfo"};
    }
    // Presses Tab once more often than there are stops, noting the focus each time, then does the
    // same with Shift. The extra press proves that the order closes into a ring.
    void tabReachesEveryAction()
    {
        QFETCH(Win, window);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        for (const QString& name : clicks) GuiSession::click(main(), qPrintable(name));
        QWidget* w = openActive(window);
        QVERIFY(w);
        // The main window is open before the test asks for it, and the clicks may have moved its
        // focus, so the start is set by hand. The other windows are left alone, so that the walk
        // also checks where the focus is on opening.
        if (w == main())
            GuiSession::find(w, qPrintable(order.first()))->setFocus(Qt::TabFocusReason);
        const auto walk = [&](Qt::KeyboardModifiers modifiers) {
            QStringList seen;
            // Round 0 notes the focus without pressing a key, so an order of 8 stops gives 9
            // names, the last being the first stop again.
            for (qsizetype k = 0; k <= order.size(); ++k) {
                // Each key goes to the widget that has the focus now, as from a keyboard. Qt
                // treats Tab with Shift as a step backwards.
                if (k > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                QWidget* focus = QApplication::focusWidget();
                seen << (focus ? focus->objectName() : QStringLiteral("<none>"));
            }
            return seen;
        };
        // A window opens with the focus on the first control of its order.
        QCOMPARE(walk(Qt::NoModifier), order + QStringList{order.first()});
        // The forward walk has ended on the first stop, so the way back starts there. For an order
        // a, b, c the expected list is a, c, b, a.
        QStringList back{order.first()};
        for (qsizetype k = order.size() - 1; k >= 0; --k) back << order[k];
        QCOMPARE(walk(Qt::ShiftModifier), back);
    }

    // In every group Up and Left select the previous button, Down and Right the
    // next, wrapping round at the ends; the new button writes its selector, and
    // the keys never leave the group.
    void arrowKeysMoveWithinAnOptionGroup_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("start");
        // The keys are plain ints so that a key can carry its modifiers in the same number, as the
        // keypad row does.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("selectors");
        const int right = Qt::Key_Right, left = Qt::Key_Left, up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("kind right") << QStringList{} << "optEqu" << QList{right} << "optDef"
                                    << "Cat=1 PayV=0 Val=0 PayP=0 value";
        // The group has three buttons, so three steps lead from optEqu over optDef and optRat back
        // to optEqu, and Cat ends at 0 again.
        QTest::newRow("kind past the end wraps to the first")
            << QStringList{} << "optEqu" << QList{right, right, right} << "optEqu"
            << "Cat=0 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("kind before the first wraps to the last")
            << QStringList{} << "optEqu" << QList{left} << "optRat"
            << "Cat=2 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("kind back left")
            << QStringList{"optRat"} << "optRat" << QList{left} << "optDef"
            << "Cat=1 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("down in a row is the next")
            << QStringList{} << "optEqu" << QList{down} << "optDef"
            << "Cat=1 PayV=0 Val=0 PayP=0 value";
        // Two steps back from optS pass optM and end on optP, which writes Val=0.
        QTest::newRow("up in a row is the previous")
            << QStringList{} << "optS" << QList{up, up} << "optP"
            << "Cat=0 PayV=0 Val=0 PayP=0 value";
        // With two buttons each step changes sides: optBegV, optEndV, then up to optBegV again, so
        // PayV ends at 1.
        QTest::newRow("a pair wraps both ways")
            << QStringList{} << "optEndV" << QList{down, down, up} << "optBegV"
            << "Cat=0 PayV=1 Val=0 PayP=0 value";
        QTest::newRow("value timing") << QStringList{} << "optEndV" << QList{right} << "optBegV"
                                      << "Cat=0 PayV=1 Val=0 PayP=0 value";
        QTest::newRow("given value")
            << QStringList{} << "optP" << QList{right, right, left} << "optM"
            << "Cat=0 PayV=0 Val=1 PayP=0 value";
        // The mode is no selector: the four numbers stay at 0 and only the last word changes.
        QTest::newRow("mode down") << QStringList{} << "optValue" << QList{down} << "optPeriod"
                                   << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        QTest::newRow("mode up") << QStringList{"optPeriod"} << "optPeriod" << QList{up}
                                 << "optValue"
                                 << "Cat=0 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("mode right, as down")
            << QStringList{} << "optValue" << QList{right} << "optPeriod"
            << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        QTest::newRow("mode left from the first wraps")
            << QStringList{} << "optValue" << QList{left} << "optPeriod"
            << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        // Arrow keys on the keypad arrive with KeypadModifier set. A handler that accepted arrows
        // only without modifiers would miss them.
        QTest::newRow("keypad arrows too")
            << QStringList{} << "optP" << QList{int(Qt::Key_Down) | int(Qt::KeypadModifier)}
            << "optM"
            << "Cat=0 PayV=0 Val=1 PayP=0 value";
        // The click on optPeriod has to come first: in value mode the frame of optEndP is
        // disabled, and a disabled control cannot take the focus.
        QTest::newRow("payback timing")
            << QStringList{"optPeriod"} << "optEndP" << QList{right} << "optBegP"
            << "Cat=0 PayV=0 Val=0 PayP=1 payback";
    }
    // Focuses the start button, plays the keys, then checks four things that have to agree: the
    // focus, the checked button, the stored selectors and the enabled frames.
    void arrowKeysMoveWithinAnOptionGroup()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        QFETCH(QString, selectors);
        for (const QString& name : clicks) GuiSession::click(main(), qPrintable(name));
        QWidget* w = openActive(Win::Main);
        QVERIFY(w);
        GuiSession::find(w, qPrintable(start))->setFocus(Qt::TabFocusReason);
        for (int key : keys) {
            // Splits the number again: the modifiers occupy the top bits under
            // KeyboardModifierMask, the key code the bits below. The target is looked up for each
            // key, because every arrow moves the focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // The focus alone is not enough: an arrow key has to check the button it arrives at too.
        QVERIFY(GuiSession::find<QRadioButton>(w, qPrintable(focus))->isChecked());
        QCOMPARE(Selectors(s->state, s->app->CurrentMode()), selectors);
        // The mode buttons switch the frames as a click does.
        const bool payback = s->app->CurrentMode() == core::Mode::PaybackPeriod;
        QCOMPARE(GuiSession::find(w, "fraPayP")->isEnabled(), payback);
        QCOMPARE(GuiSession::find(w, "fraCat")->isEnabled(), !payback);
    }

    // Enter presses the focused button, else the default button; Esc presses
    // the cancel button, which only the About window has; F1 shows what the
    // window's ヘルプ button shows, from a field, an option or a button alike,
    // and a window without that button ignores it.
    void enterAndEscape_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        // The outcome is a small language read by the test: "open", "closed", "started",
        // "unavailable", "opened" or "help" with a window name, or a field and its text as in
        // "txtS=1.343916".
        QTest::addColumn<QString>("outcome");
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
        QTest::newRow("main: Enter on an option presses OK")
            << Win::Main << "optP" << enter << "opened frmValue";
        QTest::newRow("main: Enter on a button presses it")
            << Win::Main << "cmdHelp" << enter << "opened frmHelp";
        QTest::newRow("main: Esc does nothing") << Win::Main << "cmdOK" << esc << "open";
        // The rows type no figures, so the expected result comes from the values the window holds
        // when it opens.
        QTest::newRow("value: Enter in a field calculates")
            << Win::Value << "txtn" << enter << "txtS=1.343916";
        // Qt reports the keypad's Enter as Key_Enter, a different code from Key_Return, so it
        // needs a row of its own.
        QTest::newRow("value: keypad Enter too")
            << Win::Value << "txtP" << int(Qt::Key_Enter) << "txtS=1.343916";
        // The focused button has to win over the default cmdCalc. Nothing after the equals sign
        // means an empty field.
        QTest::newRow("value: Enter on クリア clears")
            << Win::Value << "cmdClear" << enter << "txtS=";
        QTest::newRow("value: Esc does nothing") << Win::Value << "txtP" << esc << "open";
        QTest::newRow("payback: Enter in a field calculates")
            << Win::Period << "txti" << enter << "txtn=12.06662";
        QTest::newRow("payback: Esc does nothing") << Win::Period << "txtC" << esc << "open";
        // A QPlainTextEdit would by itself take plain Enter as a new line. Here the key has to get
        // past the text to the default button.
        QTest::newRow("help: Enter in a text closes")
            << Win::Help << "txtHelp1" << enter << "closed";
        QTest::newRow("help: Enter on 解説 starts it")
            << Win::Help << "cmdExplan" << enter << "started";
        QTest::newRow("help: Esc does nothing") << Win::Help << "cmdClose" << esc << "open";
        QTest::newRow("context help: Enter in a text closes")
            << Win::Help2 << "txtForm" << enter << "closed";
        QTest::newRow("context help: Esc does nothing") << Win::Help2 << "txtFunc" << esc << "open";
        QTest::newRow("about: Enter on OK closes") << Win::About << "cmdOK" << enter << "closed";
        QTest::newRow("about: Esc closes") << Win::About << "cmdSysInfo" << esc << "closed";
        QTest::newRow("about: Enter on ｼｽﾃﾑ情報 runs it")
            << Win::About << "cmdSysInfo" << enter << "unavailable";
        const int f1 = Qt::Key_F1;
        QTest::newRow("main: F1 on an option") << Win::Main << "optP" << f1 << "help frmHelp";
        QTest::newRow("main: F1 on 終了") << Win::Main << "cmdEnd" << f1 << "help frmHelp";
        QTest::newRow("value: F1 in a field") << Win::Value << "txtP" << f1 << "help frmHelp2";
        QTest::newRow("value: F1 on 閉じる") << Win::Value << "cmdClose" << f1 << "help frmHelp2";
        QTest::newRow("payback: F1 in a field") << Win::Period << "txtC" << f1 << "help frmHelp2";
        QTest::newRow("rate: F1 in a field") << Win::Rate << "txtP" << f1 << "help frmHelp2";
        QTest::newRow("rate: F1 on an option") << Win::Rate << "optEquR" << f1 << "help frmHelp2";
        QTest::newRow("help: F1 does nothing") << Win::Help << "txtHelp1" << f1 << "open";
        QTest::newRow("context help: F1 does nothing") << Win::Help2 << "txtFunc" << f1 << "open";
        QTest::newRow("about: F1 does nothing") << Win::About << "cmdOK" << f1 << "open";
    }
    // Focuses one control, sends one key and reads the outcome string to choose the checks.
    void enterAndEscape()
    {
        QFETCH(Win, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        // A web address: the viewer is started without a look for the file.
        s->app->SetDocuments({QString(), QStringLiteral("https://example.org/doc/orvanta.pdf")});
        QWidget* w = openActive(window);
        QVERIFY(w);
        // The guard turns null when the window is destroyed, whereas w would be left dangling.
        // "closed" therefore means deleted, not merely hidden.
        QPointer<QWidget> guard(w);
        QWidget* target = GuiSession::find(w, qPrintable(focus));
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        // Makes sure that the control did take the focus, since the row is about the key pressed
        // there.
        QCOMPARE(QApplication::focusWidget(), target);
        // Counted once the window under test is open, so for "open" the number has to stay equal:
        // no further window may appear, not even a hidden one.
        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        QTest::keyClick(target, Qt::Key(key));
        GuiSession::settle();

        if (outcome == "open") {
            QVERIFY(guard && guard->isVisible());
            QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
        } else if (outcome == "closed") {
            QVERIFY(!guard);
        } else if (outcome.startsWith("opened ")) {
            // mid(7) skips "opened " and leaves the window's name. The window has to be visible,
            // not just exist.
            QWidget* opened = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == outcome.mid(7) && top->isVisible()) opened = top;
            }
            QVERIFY(opened);
        } else if (outcome.startsWith("help ")) {
            const QString help = outcome.mid(5);
            const QStringList byKey = HelpShown();
            QVERIFY2(byKey.contains(help), qPrintable(byKey.join(' ')));
            QVERIFY(byKey.size() > 1);  // with its texts
            // Closed again, and opened by the button: the same help.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == help) top->close();
            GuiSession::settle();
            // The help opened by the key has to be gone before the button is clicked. Otherwise
            // the last comparison could read the old window and prove nothing about the button.
            QVERIFY(!HelpShown().contains(help));
            GuiSession::click(w, "cmdHelp");
            QCOMPARE(HelpShown(), byKey);
        } else if (outcome == "started") {
            QCOMPARE(s->launcher.started.size(), std::size_t(1));
        } else if (outcome == "unavailable") {
            QCOMPARE(s->messages.texts(),
                     QStringList{QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません")});
            QVERIFY(guard && guard->isVisible());
        } else {
            // The remaining outcomes name a field and its text: "txtn=12.06662" splits into txtn
            // and 12.06662, and "txtS=" into txtS and an empty string.
            const QStringList field = outcome.split('=');
            QCOMPARE(GuiSession::text(w, qPrintable(field[0])), field[1]);
        }
        // A message box counts as a failure in all rows except the one that expects it.
        if (outcome != "unavailable") QVERIFY(s->messages.shown.empty());
        s->messages.shown.clear();
    }

    // The default role stays with the table's default button while another
    // button has the focus (drawn and announced so), and Enter with Shift or
    // Ctrl in a field presses it as plain Enter does.
    void theDefaultButtonKeepsItsRole()
    {
        QWidget* w = openActive(Win::Value);
        QVERIFY(w);
        auto* calc = GuiSession::find<QPushButton>(w, "cmdCalc");
        auto* clear = GuiSession::find<QPushButton>(w, "cmdClear");
        clear->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), clear);
        QVERIFY(calc->isDefault());
        QVERIFY(!clear->isDefault());
        // isDefault() is the button's own property, while the accessible state is what a screen
        // reader is told. The two are checked separately.
        QVERIFY(Accessible(calc)->state().defaultButton);
        QVERIFY(!Accessible(clear)->state().defaultButton);
        auto* n = GuiSession::find<QLineEdit>(w, "txtn");
        for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
            // The result is emptied in each round. Otherwise the text left by Shift+Enter would
            // satisfy the check for Ctrl+Enter.
            GuiSession::find<QLineEdit>(w, "txtS")->clear();
            n->setFocus(Qt::TabFocusReason);
            QTest::keyClick(n, Qt::Key_Return, modifier);
            QCOMPARE(GuiSession::text(w, "txtS"), QStringLiteral("1.343916"));
        }
        QVERIFY(s->messages.shown.empty());
    }

    // The counterpart of plain Enter, which closes this window from the same text: with Ctrl the
    // key stays in the text box and adds a line.
    void newLineInAHelpTextWithCtrlEnter()
    {
        QWidget* w = openActive(Win::Help);
        QVERIFY(w);
        auto* box = GuiSession::find<QPlainTextEdit>(w, "txtHelp1");
        box->setFocus(Qt::TabFocusReason);
        // A plain text document has one block per line, so a single line break raises the count by
        // exactly one. The test does not depend on the text itself.
        const int lines = box->blockCount();
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(box->blockCount(), lines + 1);
        QVERIFY(w->isVisible());
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
