// The main window, the value conversion window and the payback period window,
// driven by their control names as a user drives them.
#include <QGroupBox>
#include <QLocale>
#include <QSignalSpy>

#include <map>

#include "GuiTest.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

// Works the calculation windows end to end by clicks and typing, then compares the texts on
// screen, the floats in s->state and the recorded messages. The option buttons of the main window
// set the selectors, ok() fills and shows the window of the current mode from the stored values,
// and calc() takes the typed fields into the state and writes the results back. Typing alone
// changes no stored value, and another OK overwrites it, so a test types after ok() and before
// calc(). value() and period() give null until their window exists. Expected numbers build on the
// starting values, such as P 1, rate 0.03 and 10 periods, so changing a default shifts many of
// them.
class CalculationWindowsTest : public test::GuiTest {
    Q_OBJECT

private:
    void ok() { GuiSession::click(main(), "cmdOK"); }
    // Both calculation windows name their button cmdCalc, so one helper serves either; which
    // calculation runs depends on the mode in the main window, not on the window passed here.
    void calc(QWidget* w) { GuiSession::click(w, "cmdCalc"); }

private slots:
    void startsInValueModeWithTheDefaultSelection()
    {
        auto* m = main();
        QVERIFY(m->isVisible());
        QCOMPARE(m->windowTitle(), QStringLiteral("Orvanta"));
        // One button from each of the five option groups: mode, kind of series, payment timing for
        // values, given value, and payment timing for payback.
        for (const char* name : {"optValue", "optEqu", "optEndV", "optP", "optEndP"}) {
            QVERIFY2(GuiSession::find<QRadioButton>(m, name)->isChecked(), name);
        }
        // The payback timing frame is disabled in value mode while its button optEndP stays
        // checked, so the choice survives although it cannot be clicked.
        QVERIFY(!GuiSession::find(m, "fraPayP")->isEnabled());
        QVERIFY(!GuiSession::find(m, "optEndP")->isEnabled());
        for (const char* name : {"fraCat", "fraPayV", "fraVal"})
            QVERIFY(GuiSession::find(m, name)->isEnabled());
        QCOMPARE(value(), nullptr);  // nothing but the main window is built at start
        QCOMPARE(period(), nullptr);
    }

    void okRightAfterStartFillsTheValueWindow()
    {
        ok();
        QVERIFY(value() && value()->isVisible());
        const std::pair<const char*, const char*> fields[] = {{"txtP", "1"},  {"txtM", "0.1"},
                                                              {"txtS", "2"},  {"txti", "0.03"},
                                                              {"txtn", "10"}, {"txth", "0.02"}};
        for (const auto& [field, text] : fields)
            QCOMPARE(GuiSession::text(value(), field), QString::fromLatin1(text));
        // focusWidget() tells which child of this window holds its focus, even when the window is
        // not the active one, so the check does not depend on the desktop activating it.
        QCOMPARE(value()->focusWidget(), GuiSession::find(value(), "txtP"));
        calc(value());
        // With P 1, rate 0.03 and 10 periods: 1.03^10 = 1.343916 is the final value, and 0.03 / (1
        // - 1 / 1.343916) = 0.1172305 the equal payment at each period's end.
        QCOMPARE(GuiSession::text(value(), "txtM"), QStringLiteral("0.1172305"));
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("1.343916"));
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("1"));
    }

    void okRightAfterStartFillsThePaybackWindow()
    {
        GuiSession::click(main(), "optPeriod");
        QVERIFY(GuiSession::find(main(), "fraPayP")->isEnabled());
        QVERIFY(!GuiSession::find(main(), "fraCat")->isEnabled());
        ok();
        QVERIFY(period() && period()->isVisible());
        // OK builds just the window of the chosen mode; the value window must not appear as a side
        // effect.
        QCOMPARE(value(), nullptr);
        QVERIFY(!GuiSession::find(period(), "txtn")->isEnabled());
        const std::pair<const char*, const char*> fields[] = {
            {"txtC", "3"}, {"txtR", "0.3"}, {"txtn", "10"}, {"txti", "0.03"}};
        for (const auto& [field, text] : fields)
            QCOMPARE(GuiSession::text(period(), field), QString::fromLatin1(text));
        QCOMPARE(period()->focusWidget(), GuiSession::find(period(), "txtC"));
        calc(period());
        // Investment 3, return 0.3, rate 0.03: the first period's interest is 0.09, so n = -ln(1 -
        // 0.09 / 0.3) / ln(1.03) = 12.06662.
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("12.06662"));
        GuiSession::click(main(), "optBegP");
        calc(period());
        // The window stays open while the timing changes, so calc() has to read the timing at the
        // click. A return at the start of a period is worth 0.3 * 1.03 = 0.309 at its end, and
        // -ln(1 - 0.09 / 0.309) / ln(1.03) = 11.64694.
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("11.64694"));
    }

    // Three kinds of series times three given values. In the enabled string 1 means enabled:
    // 100110 for optEqu with optP leaves txtP, txti and txtn open and locks the two results and
    // txth.
    void okEnablesTheFieldsOfTheCase_data()
    {
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("val");
        QTest::addColumn<QString>("enabled");  // of txtP txtM txtS txti txtn txth
        // The text of txtM depends on the kind of series, since each kind starts with its own
        // amount: 0.1, 0.05 or 0.08.
        QTest::addColumn<QString>("periodic");
        // The given value, the rate and the period; the rate of change only for 等比.
        QTest::newRow("optEqu optP") << "optEqu"
                                     << "optP"
                                     << "100110"
                                     << "0.1";
        QTest::newRow("optEqu optM") << "optEqu"
                                     << "optM"
                                     << "010110"
                                     << "0.1";
        QTest::newRow("optEqu optS") << "optEqu"
                                     << "optS"
                                     << "001110"
                                     << "0.1";
        QTest::newRow("optDef optP") << "optDef"
                                     << "optP"
                                     << "100110"
                                     << "0.05";
        QTest::newRow("optDef optM") << "optDef"
                                     << "optM"
                                     << "010110"
                                     << "0.05";
        QTest::newRow("optDef optS") << "optDef"
                                     << "optS"
                                     << "001110"
                                     << "0.05";
        QTest::newRow("optRat optP") << "optRat"
                                     << "optP"
                                     << "100111"
                                     << "0.08";
        QTest::newRow("optRat optM") << "optRat"
                                     << "optM"
                                     << "010111"
                                     << "0.08";
        QTest::newRow("optRat optS") << "optRat"
                                     << "optS"
                                     << "001111"
                                     << "0.08";
    }
    void okEnablesTheFieldsOfTheCase()
    {
        QFETCH(QString, cat);
        QFETCH(QString, val);
        QFETCH(QString, enabled);
        QFETCH(QString, periodic);
        GuiSession::click(main(), qPrintable(cat));
        GuiSession::click(main(), qPrintable(val));
        ok();
        const char* fields[] = {"txtP", "txtM", "txtS", "txti", "txtn", "txth"};
        QString got;
        // One digit per field in the order of the fields array, which must match the order the
        // enabled strings are written in. A mismatch then shows the whole pattern at once instead
        // of the first wrong field.
        for (const char* f : fields) got += GuiSession::find(value(), f)->isEnabled() ? '1' : '0';
        QCOMPARE(got, enabled);
        QCOMPARE(GuiSession::text(value(), "txtM"), periodic);
        QCOMPARE(GuiSession::text(value(), "txth"),
                 QStringLiteral("0.02"));  // shown even when disabled
        // The focus goes to the given value's field.
        const int given = enabled.indexOf('1');
        // The given value's field comes before txti and txtn in the array, so the first 1 marks
        // it: 001111 gives index 2, which is txtS.
        QCOMPARE(value()->focusWidget(), GuiSession::find(value(), fields[given]));
    }

    void optionButtonsWriteTheirSelectors()
    {
        GuiSession::click(main(), "optBegV");
        // The two timings are separate selectors: the value timing moves to Beg here while the
        // payback timing stays at End, and further down the reverse is checked.
        QCOMPARE(s->state.PayV, core::PayTiming::Beg);
        QCOMPARE(s->state.PayP, core::PayTiming::End);
        GuiSession::click(main(), "optRat");
        GuiSession::click(main(), "optS");
        GuiSession::click(main(), "optPeriod");
        GuiSession::click(main(), "optBegP");
        QCOMPARE(s->state.PayP, core::PayTiming::Beg);
        QCOMPARE(s->state.PayV, core::PayTiming::Beg);
        // Back in value mode the earlier choices are still in place.
        GuiSession::click(main(), "optValue");
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optRat")->isChecked());
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optS")->isChecked());
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optBegV")->isChecked());
        QCOMPARE(s->state.Cat, core::SeriesKind::Rat);
        QCOMPARE(s->state.Val, core::BaseValue::S);
        // Going back to value mode locks the payback timing frame again, but its choice optBegP
        // stays checked, as the last line of this test verifies.
        QVERIFY(!GuiSession::find(main(), "fraPayP")->isEnabled());
        // One selected button per group: the mode buttons do not reach into the frames.
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optValue")->isChecked());
        QVERIFY(!GuiSession::find<QRadioButton>(main(), "optPeriod")->isChecked());
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optBegP")->isChecked());
    }

    // Each row: the selection, what is typed, the message, what is stored after.
    void refusalsNameTheFieldAndKeepWhatWasStored_data()
    {
        QTest::addColumn<QStringList>("clicks");  // on the main window
        QTest::addColumn<QStringList>("typed");   // field=text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // quantity=value expected afterwards

        // A negative number is stored before its sign is tested, so P ends as -1 although it is
        // refused. The check stops at the first bad field, so the 0.5 typed for the rate is not
        // taken and 0.03 remains.
        QTest::newRow("negative P")
            << QStringList{} << QStringList{"txtP=-1", "txti=0.5"} << "現価が不正です。"
            << "P=-1 i=0.03";
        // Text that is no number cannot be stored, so the earlier value 1 stays, unlike a negative
        // number, which replaces it.
        QTest::newRow("word in P") << QStringList{} << QStringList{"txtP=abc"} << "現価が不正です。"
                                   << "P=1";
        // Fields are taken in the order given value, rate, period, rate of change. P 5 is stored,
        // the negative rate is stored and refused, and the period stays 10 because its turn did
        // not come.
        QTest::newRow("negative rate after P")
            << QStringList{} << QStringList{"txtP=5", "txti=-0.01", "txtn=7"} << "利率が不正です。"
            << "P=5 i=-0.01 n=10";
        QTest::newRow("negative n") << QStringList{} << QStringList{"txtn=-2"} << "期間が不正です。"
                                    << "n=-2";
        QTest::newRow("word in M")
            << QStringList{"optM"} << QStringList{"txtM=x"} << "年価が不正です。"
            << "M=0.1";
        QTest::newRow("negative S")
            << QStringList{"optS"} << QStringList{"txtS=-3"} << "終価が不正です。"
            << "S=-3";
        QTest::newRow("word in h after given, i, n")
            << QStringList{"optRat"} << QStringList{"txtP=4", "txti=0.07", "txtn=3", "txth=ten"}
            << "変動率が不正です。"
            << "P=4 i=0.07 n=3 h=0.02";
        QTest::newRow("empty given field")
            << QStringList{} << QStringList{"txtP="} << "現価が不正です。"
            << "P=1";
        // 1E+39 is a valid double but exceeds the largest single-precision value, about 3.4E+38.
        // It has to be refused like a word rather than stored as infinity.
        QTest::newRow("beyond single range")
            << QStringList{} << QStringList{"txtP=1E+39"} << "現価が不正です。"
            << "P=1";
    }
    void refusalsNameTheFieldAndKeepWhatWasStored()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        for (const QString& c : clicks) GuiSession::click(main(), qPrintable(c));
        ok();
        for (const QString& t : typed) {
            // A row such as txtP= still splits into two parts, the second one empty, so parts[1]
            // exists and the field is cleared.
            const auto parts = t.split('=');
            GuiSession::type(value(), qPrintable(parts[0]), parts[1]);
        }
        // Taken after the typing and before the click, because a row may type into txtM or txtS
        // itself. In the row with a word in M this is x followed by 2, and it must be the same
        // after the refusal.
        const QString before =
            GuiSession::text(value(), "txtM") + GuiSession::text(value(), "txtS");
        calc(value());
        QCOMPARE(s->messages.shown.size(), std::size_t{1});
        QCOMPARE(s->messages.shown[0].text, message);
        QCOMPARE(s->messages.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(s->messages.shown[0].icon, Messages::Icon::Critical);
        s->messages.shown.clear();
        QCOMPARE(GuiSession::text(value(), "txtM") + GuiSession::text(value(), "txtS"),
                 before);  // nothing computed
        // Pointers rather than copies, so the loop below reads the state as the calculation left
        // it. The keys are the names used in the stored column; at() throws on a name missing
        // here.
        const std::map<QString, float*> quantities = {{"P", &s->state.P}, {"M", &s->state.M},
                                                      {"S", &s->state.S}, {"i", &s->state.i},
                                                      {"n", &s->state.n}, {"h", &s->state.h}};
        for (const QString& pair : stored.split(' ')) {
            const auto parts = pair.split('=');
            QCOMPARE(*quantities.at(parts[0]), parts[1].toFloat());
        }
    }

    // A periodic value and h may have either sign: no sign test refuses them.
    void negativePeriodicValueAndRateOfChangePass_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("P");
        QTest::addColumn<QString>("S");
        // Ten payments at period ends, 100, 95, 90.25 and so on, each 5 % below the last.
        // Discounted at 3 % they give 100 * (1 - (0.95 / 1.03)^10) / (0.03 + 0.05) = 693.1044, and
        // times 1.03^10 that is 931.4743.
        QTest::newRow("h -0.05")
            << QStringList{"optRat", "optM"}
            << QStringList{"txtM=100", "txti=0.03", "txtn=10", "txth=-0.05"} << "693.1044"
            << "931.4743";
        // In the optDef series the first payment is zero and each later one grows by the given
        // amount: 0, -50, -100 up to -450. Present and final value come out negative as well.
        QTest::newRow("negative U") << QStringList{"optDef", "optM"}
                                    << QStringList{"txtM=-50", "txti=0.03", "txtn=10"}
                                    << "-1815.439" << "-2439.799";
    }
    void negativePeriodicValueAndRateOfChangePass()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, typed);
        for (const QString& c : clicks) GuiSession::click(main(), qPrintable(c));
        ok();
        for (const QString& t : typed) {
            const auto parts = t.split('=');
            GuiSession::type(value(), qPrintable(parts[0]), parts[1]);
        }
        calc(value());
        // An empty list means no message appeared, so neither the sign nor the calculation was
        // refused.
        QCOMPARE(s->messages.texts(), QStringList{});
        QTEST(GuiSession::text(value(), "txtP"), "P");
        QTEST(GuiSession::text(value(), "txtS"), "S");
    }

    // The refused -5 was stored before its sign was tested. Closing the window destroys it, so the
    // text found after the next OK comes from the stored state and not from a field that was left
    // over.
    void aRefusedValueReappearsAtTheNextOK()
    {
        ok();
        GuiSession::type(value(), "txtP", "-5");
        calc(value());
        QCOMPARE(s->messages.texts(), QStringList{"現価が不正です。"});
        s->messages.shown.clear();
        GuiSession::click(value(), "cmdClose");
        GuiSession::settle();
        QCOMPARE(value(), nullptr);
        ok();
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("-5"));
    }

    void paybackRefusals_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // C R i
        // The order here is investment, return, rate. The refusal of the investment stops the
        // reading, so the 9 typed for the return is not stored.
        QTest::newRow("negative C") << QStringList{"txtC=-3", "txtR=9"} << "投資が不正です。"
                                    << "-3 0.3 0.03";
        QTest::newRow("word in C") << QStringList{"txtC=many"} << "投資が不正です。"
                                   << "3 0.3 0.03";
        QTest::newRow("word in R after C") << QStringList{"txtC=5", "txtR=r"} << "報収が不正です。"
                                           << "5 0.3 0.03";
        // A negative return is taken without a message of its own: -1 is stored and the complaint
        // is about the rate, which comes after it.
        QTest::newRow("negative rate after C, R")
            << QStringList{"txtC=5", "txtR=-1", "txti=-0.01"} << "利率が不正です。"
            << "5 -1 -0.01";
        QTest::newRow("cleared") << QStringList{"txtC="} << "投資が不正です。"
                                 << "3 0.3 0.03";
    }
    void paybackRefusals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        GuiSession::click(main(), "optPeriod");
        ok();
        for (const QString& t : typed) {
            const auto parts = t.split('=');
            GuiSession::type(period(), qPrintable(parts[0]), parts[1]);
        }
        calc(period());
        QCOMPARE(s->messages.texts(), QStringList{message});
        s->messages.shown.clear();
        // The period still shows the 10 that OK put there, so no calculation ran after the
        // refusal.
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("10"));
        const auto want = stored.split(' ');
        QCOMPARE(s->state.C, want[0].toFloat());
        QCOMPARE(s->state.R, want[1].toFloat());
        QCOMPARE(s->state.i, want[2].toFloat());
    }

    // Clearing empties the fields, including the disabled txtn, but leaves the state alone. Values
    // typed afterwards must give the same 12.06662 as the untouched defaults, so an empty period
    // field is no obstacle to the calculation.
    void clearThenValidValuesFillTheEmptyPeriod()
    {
        GuiSession::click(main(), "optPeriod");
        ok();
        GuiSession::click(period(), "cmdClear");
        for (const char* f : {"txtC", "txtR", "txtn", "txti"})
            QCOMPARE(GuiSession::text(period(), f), QString());
        QCOMPARE(s->state.C, 3.0f);  // clearing stores nothing
        GuiSession::type(period(), "txtC", "3");
        GuiSession::type(period(), "txtR", "0.3");
        GuiSession::type(period(), "txti", "0.03");
        calc(period());
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("12.06662"));
    }

    void resultsAreHandedOnInSinglePrecision()
    {
        ok();
        GuiSession::type(value(), "txtP", "2");
        GuiSession::type(value(), "txtn", "20");
        calc(value());
        QCOMPARE(GuiSession::text(value(), "txtM"), QStringLiteral("0.1344314"));
        // In exact arithmetic 2 * 1.03^20 is 3.6122225 shortened from 3.61222247, which would show
        // as 3.612222. The expected last digit 3 comes from rounding to single precision on the
        // way, so calculating in double throughout would break this check.
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("3.612223"));
    }

    void theGivenFieldKeepsItsTypedText()
    {
        GuiSession::click(main(), "optDef");
        GuiSession::click(main(), "optBegV");
        GuiSession::click(main(), "optS");
        ok();
        GuiSession::type(value(), "txtS", "100.0");
        GuiSession::type(value(), "txti", "0.05");
        GuiSession::type(value(), "txtn", "10");
        calc(value());
        // The given field is not rewritten after the calculation: formatting the stored 100 again
        // would drop the typed .0.
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("100.0"));
        QCOMPARE(s->state.S, 100.0f);
        // Payments at period starts are 0, U, 2U up to 9U for the amount U in txtM. The present
        // value is 100 / 1.05^10 = 61.39132, and U is the step for which the discounted payments
        // add up to it.
        QCOMPARE(GuiSession::text(value(), "txtM"), QStringLiteral("1.847208"));
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("61.39132"));
    }

    // The window keeps the enabled fields it got at OK, but the calculation follows the options
    // selected at the click. A field can therefore be disabled and still be read as input.
    void theSelectorsAtTheClickDecide()
    {
        ok();  // opened for 現価
        GuiSession::click(main(), "optS");
        calc(value());  // txtS, disabled, holds "2" from OK
        QVERIFY(!GuiSession::find(value(), "txtS")->isEnabled());
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("2"));
        // Now S 2 is the given value: P = 2 / 1.343916 = 1.488188, and the payment is 2 * 0.03 /
        // 0.343916 = 0.174461.
        QCOMPARE(GuiSession::text(value(), "txtM"), QStringLiteral("0.174461"));
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("1.488188"));
        // Switching to 等比 makes the disabled txth count.
        GuiSession::click(main(), "optRat");
        // The text is set directly because a disabled field takes no keyboard input.
        auto* h = GuiSession::find<QLineEdit>(value(), "txth");
        h->setText(QStringLiteral("word"));
        calc(value());
        QCOMPARE(s->messages.texts(), QStringList{"変動率が不正です。"});
        s->messages.shown.clear();
        GuiSession::click(main(), "optEqu");
        // The word is still in txth, but an optEqu calculation does not read that field, so no
        // message may appear.
        calc(value());  // ignored again
        QVERIFY(s->messages.shown.empty());
    }

    void aCalculationRunsInTheModeOfTheMainWindow()
    {
        ok();
        GuiSession::type(value(), "txti", "0.05");
        GuiSession::click(main(), "optPeriod");
        // Kept to show that a payback calculation started from this window leaves its value
        // results alone.
        const QString m = GuiSession::text(value(), "txtM");
        calc(value());
        // The payback window is created hidden and holds the period.
        QVERIFY(period());
        QVERIFY(!period()->isVisible());
        QCOMPARE(s->state.i, 0.05f);
        // The rate typed in the value window meets the stored investment 3 and return 0.3: the
        // interest is 0.15, half the return, so n = ln(2) / ln(1.05) = 14.2067.
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("14.2067"));
        QCOMPARE(GuiSession::text(period(), "txtC"), QString());  // the layout's empty default
        QCOMPARE(GuiSession::text(value(), "txtM"), m);
        // OK then fills and shows it, the stored results included.
        ok();
        QVERIFY(period()->isVisible());
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("14.2067"));
        QCOMPARE(GuiSession::text(period(), "txti"), QStringLiteral("0.05"));
    }

    // The mirror case: the payback window's button runs the value calculation, with the rate typed
    // here and the stored P 1 and 10 periods. The results go to a value window that is created but
    // stays hidden.
    void aPaybackWindowCalculatesInValueMode()
    {
        GuiSession::click(main(), "optPeriod");
        ok();
        GuiSession::type(period(), "txti", "0");
        GuiSession::click(main(), "optValue");
        calc(period());
        QVERIFY(value());
        QVERIFY(!value()->isVisible());
        // At rate zero the annuity formula becomes 0 / 0, so this case needs its own result, a
        // plain division: 1 / 10 = 0.1, with a final value of 1.
        QCOMPARE(GuiSession::text(value(), "txtM"),
                 QStringLiteral("0.1"));  // P 1 over 10 periods at 0 %
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("1"));
        QCOMPARE(GuiSession::text(period(), "txtn"), QStringLiteral("10"));
    }

    void eachKindKeepsItsOwnPeriodicValue()
    {
        GuiSession::click(main(), "optDef");
        ok();
        calc(value());
        const QString u = GuiSession::text(value(), "txtM");
        // Makes sure the calculation really replaced the starting amount; otherwise finding the
        // same text again at the end would prove nothing.
        QVERIFY(u != QStringLiteral("0.05"));
        GuiSession::click(main(), "optEqu");
        ok();
        QCOMPARE(GuiSession::text(value(), "txtM"), QStringLiteral("0.1"));
        GuiSession::click(main(), "optDef");
        ok();
        QCOMPARE(GuiSession::text(value(), "txtM"), u);
        // The amount of the third kind, the 0.08 shown for optRat, is untouched by calculations of
        // another kind.
        QCOMPARE(s->state.A, 0.08f);
    }

    void periodAndRateAreSharedByBothModes()
    {
        GuiSession::click(main(), "optPeriod");
        ok();
        calc(period());
        GuiSession::click(main(), "optValue");
        ok();
        // The calculated payback period was stored as the common period, so the value window opens
        // with 12.06662 instead of 10. The rate typed next travels the other way.
        QCOMPARE(GuiSession::text(value(), "txtn"), QStringLiteral("12.06662"));
        GuiSession::type(value(), "txti", "0.05");
        calc(value());
        GuiSession::click(main(), "optPeriod");
        ok();
        QCOMPARE(GuiSession::text(period(), "txti"), QStringLiteral("0.05"));
    }

    // No result is stored, and no earlier result stays beside the new inputs.
    void noValueIsReportedAndClearsTheResults()
    {
        ok();
        GuiSession::type(value(), "txtP", "7");
        GuiSession::type(value(), "txtn", "0");
        calc(value());
        QCOMPARE(s->messages.texts(), QStringList{"計算できません。入力値を確認してください。"});
        QCOMPARE(s->messages.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(s->messages.shown[0].icon, Messages::Icon::Critical);
        s->messages.shown.clear();
        QCOMPARE(s->state.P, 7.0f);  // stored by the click before the calculation
        QCOMPARE(s->state.n, 0.0f);
        // The stored payment keeps its earlier 0.1 although its field is emptied below: a failed
        // calculation clears the screen but not the state.
        QCOMPARE(s->state.M, 0.1f);
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("7"));
        QCOMPARE(GuiSession::text(value(), "txtM"), QString());
        QCOMPARE(GuiSession::text(value(), "txtS"), QString());
        QCOMPARE(GuiSession::text(value(), "txtn"), QStringLiteral("0"));
    }

    // A result on screen from the calculation before, then a case without a
    // value: the old result does not stay beside the new inputs.
    void noValueAfterAResultLeavesNoOldResult_data()
    {
        QTest::addColumn<bool>("payback");
        QTest::addColumn<QString>("field");  // the input that makes the case fail
        QTest::addColumn<QString>("text");
        // A flat list of field name and expected text in turn, which the test walks two entries at
        // a time.
        QTest::addColumn<QStringList>("results");  // shown after the first 計　算
        QTest::newRow("value conversion, no periods")
            << false << "txtn"
            << "0" << QStringList{"txtM", "0.1172305", "txtS", "1.343916"};
        // The interest in the first period is 3 * 0.03 = 0.09, more than the return of 0.05, so
        // the investment is never paid back and no period exists.
        QTest::newRow("payback, a return below the interest")
            << true << "txtR"
            << "0.05" << QStringList{"txtn", "12.06662"};
    }
    void noValueAfterAResultLeavesNoOldResult()
    {
        QFETCH(bool, payback);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, results);
        if (payback) GuiSession::click(main(), "optPeriod");
        ok();
        QWidget* w = payback ? period() : value();
        calc(w);
        // The first calculation has to leave real results on screen, or the empty fields checked
        // at the end could have been empty all along.
        for (qsizetype k = 0; k < results.size(); k += 2)
            QCOMPARE(GuiSession::text(w, qPrintable(results[k])), results[k + 1]);
        GuiSession::type(w, qPrintable(field), text);
        calc(w);
        QCOMPARE(s->messages.texts(), QStringList{"計算できません。入力値を確認してください。"});
        s->messages.shown.clear();
        for (qsizetype k = 0; k < results.size(); k += 2)
            QCOMPARE(GuiSession::text(w, qPrintable(results[k])), QString());
        QCOMPARE(GuiSession::text(w, qPrintable(field)), text);  // the input stays as typed
    }

    void aCommaLocaleReadsAndWritesCommas()
    {
        // The old session is destroyed first. Assigning alone would build the new one while the
        // old one still exists, as make_unique runs before the assignment releases it.
        s.reset();
        s = std::make_unique<GuiSession>(QLocale(QLocale::German, QLocale::Germany));
        ok();
        QCOMPARE(GuiSession::text(value(), "txti"), QStringLiteral("0,03"));
        GuiSession::type(value(), "txti", "0,05");
        calc(value());
        QCOMPARE(s->state.i, 0.05f);
        QVERIFY(GuiSession::text(value(), "txtM").contains(','));
        // In the German locale the dot groups thousands and is no decimal sign, so 0.05 must be
        // refused rather than read as some other rate.
        GuiSession::type(value(), "txti", "0.05");
        calc(value());
        QCOMPARE(s->messages.texts(), QStringList{"利率が不正です。"});
        s->messages.shown.clear();
    }

    void oneWindowOfEachKind()
    {
        ok();
        // Typed but not calculated, so the stored P is still 1; the second OK reuses the same
        // window and fills it from the state again.
        GuiSession::type(value(), "txtP", "123");
        ok();
        QCOMPARE(GuiSession::topLevelsNamed("frmValue"), 1);
        QCOMPARE(GuiSession::text(value(), "txtP"),
                 QStringLiteral("1"));  // typed, never calculated: replaced
        GuiSession::click(main(), "optPeriod");
        ok();
        ok();
        QCOMPARE(GuiSession::topLevelsNamed("frmPeriod"), 1);
        QVERIFY(!GuiSession::find(period(), "txtn")->isEnabled());
    }

    void enterCalculatesAndEscapeDoesNothing()
    {
        ok();
        auto* n = GuiSession::find<QLineEdit>(value(), "txtn");
        GuiSession::type(value(), "txtn", "20");
        // Return in a field must act as a click on cmdCalc: 20 periods at 0.03 give 1.03^20 =
        // 1.806111.
        QTest::keyClick(n, Qt::Key_Return);
        QCOMPARE(s->state.n, 20.0f);
        QCOMPARE(GuiSession::text(value(), "txtS"), QStringLiteral("1.806111"));
        // An ordinary Qt dialog closes on Escape; these windows must stay open so that a stray key
        // does not lose the typed input.
        QTest::keyClick(n, Qt::Key_Escape);
        QVERIFY(value() && value()->isVisible());
        // Enter on the main window presses OK; Esc does nothing there either.
        GuiSession::click(value(), "cmdClose");
        // The calculation window must be gone before the next key, since its return is what proves
        // that Return pressed OK on the main window.
        GuiSession::settle();
        QTest::keyClick(GuiSession::find(main(), "optEqu"), Qt::Key_Return);
        QVERIFY(value() && value()->isVisible());
        QTest::keyClick(main(), Qt::Key_Escape);
        QVERIFY(main()->isVisible());
    }

    // Without the main window a calculation window would calculate in a mode
    // that nobody can see or change: its close box ends the program as 終了 does.
    void closingTheMainWindowEndsTheProgram()
    {
        // The spy has to listen before anything closes. Several windows are open when the main one
        // goes, yet Ended must come exactly once.
        QSignalSpy ended(s->app.get(), &App::Ended);
        GuiSession::click(main(), "optPeriod");
        ok();
        GuiSession::click(period(), "cmdHelp");
        GuiSession::click(main(), "cmdVersion");
        GuiSession::click(main(), "cmdHelp");
        QVERIFY(main()->close());
        GuiSession::settle();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!s->app->MainWindow() && !value() && !period() && !s->app->ExistingHelpWindow() &&
                !s->app->ExistingHelp2Window() && !s->app->ExistingAboutWindow());
        // Counts hidden top-level windows as well, so a window that was merely hidden instead of
        // destroyed fails here.
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
        QCOMPARE(s->state.n, 10.0f);  // nothing calculated on the way out
    }

    // The same end through cmdEnd instead of the close box, this time with both calculation
    // windows open along with the help and about windows.
    void endClosesEveryWindow()
    {
        QSignalSpy ended(s->app.get(), &App::Ended);
        ok();
        GuiSession::click(main(), "cmdHelp");
        GuiSession::click(main(), "cmdVersion");
        GuiSession::click(value(), "cmdHelp");
        GuiSession::click(main(), "optPeriod");
        ok();
        GuiSession::click(main(), "cmdEnd");
        GuiSession::settle();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!s->app->MainWindow() && !value() && !period() && !s->app->ExistingHelpWindow() &&
                !s->app->ExistingHelp2Window() && !s->app->ExistingAboutWindow());
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    }
};

// A class with Q_OBJECT defined in a .cpp file needs moc's output included after it; without that
// include its meta-object code is missing and the program does not link.
QTEST_MAIN(CalculationWindowsTest)
#include "CalculationWindowsTest.moc"
