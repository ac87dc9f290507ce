// The rate window, reached from the main window's menu and driven by its
// control names as a user drives it.
#include <QAccessible>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "GuiTest.h"
#include "ui/windows/frmRate.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// InputFields and ResultFields list names in this order, so the expected strings in the tests
// depend on it. It is also the order in which Tab visits the fields.
const char* const kFields[] = {"txtP", "txtM", "txtS", "txti", "txtn", "txth"};

// The fields that take input now, and those that show a result.
QString InputFields(QWidget* w)
{
    QStringList on;
    for (const char* name : kFields) {
        auto* edit = GuiSession::find<QLineEdit>(w, name);
        // A disabled field appears in neither list. When the window opens, txth is such a field,
        // although it shows a text. All six names must exist in the window, since the pointer is
        // used unchecked.
        if (edit->isEnabled() && !edit->isReadOnly()) on << QLatin1String(name);
    }
    return on.join(' ');
}

QString ResultFields(QWidget* w)
{
    QStringList on;
    for (const char* name : kFields) {
        auto* edit = GuiSession::find<QLineEdit>(w, name);
        // Read-only but enabled is what marks a result: it can still take the focus and be copied
        // from.
        if (edit->isEnabled() && edit->isReadOnly()) on << QLatin1String(name);
    }
    return on.join(' ');
}

const QString kEveryRate = QStringLiteral("利率が一つに定まりません。\nどの利率でも成り立ちます。");

}  // namespace

// Each test opens the window through openRate and works on it by control name. The tests then
// compare three things: the texts in the fields, the stored state and the recorded message boxes.
// Fields and state are checked apart because they differ on purpose: a result field can be empty
// while the state keeps an earlier value.
class RateWindowTest : public test::GuiTest {
    Q_OBJECT

    // 計算 > 利率を求める, by the keyboard as a user reaches it.
    QWidget* openRate()
    {
        main()->activateWindow();
        // The Alt key combination works only in the active window, so the keys must wait for
        // activation. A null return here or below lets the caller's QVERIFY report that the window
        // could not be opened.
        if (!QTest::qWaitForWindowActive(main())) return nullptr;
        QTest::keyClick(main(), Qt::Key_C, Qt::AltModifier);
        // An open menu is the active popup, so a null here means that Alt+C did not open one.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return nullptr;
        QTest::keyClick(menu, Qt::Key_R);
        return rate();
    }

    void fill(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        // Sets the texts directly, without key events. setText also writes to read-only and
        // disabled fields, so a test can fill a field whatever the current options are; typeGiven
        // goes by way of the keyboard helper instead.
        for (const auto& [field, text] : texts) {
            auto* edit = GuiSession::find<QLineEdit>(rate(), field);
            // On failure this leaves fill only, not the test that called it.
            QVERIFY2(edit, field);
            edit->setText(QString::fromUtf8(text));
        }
    }

    // Types the given texts as a user does; an empty one stays untyped.
    void typeGiven(std::initializer_list<std::pair<const char*, QString>> texts)
    {
        for (const auto& [field, text] : texts) {
            // A field skipped here keeps the text it already shows, which need not be empty:
            // inputs open with values from the state.
            if (!text.isEmpty()) GuiSession::type(rate(), field, text);
        }
    }

private slots:

    // The inputs open from the state; the results, stored by other windows
    // for other inputs, open empty.
    void opensFromTheMenuWithTheInputsFromTheState()
    {
        QWidget* w = openRate();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("利率"));
        for (const char* name : {"optEquR", "optEndR", "optPM"})
            QVERIFY2(GuiSession::find<QRadioButton>(w, name)->isChecked(), name);
        // txtS and txti are expected empty although the state holds 2 and 0.03 for them, as the
        // checks further down confirm. The empty fields are therefore not due to missing values.
        const std::pair<const char*, const char*> fields[] = {{"txtP", "1"},  {"txtM", "0.1"},
                                                              {"txtS", ""},   {"txti", ""},
                                                              {"txtn", "10"}, {"txth", "0.02"}};
        for (const auto& [field, text] : fields)
            QCOMPARE(GuiSession::text(w, field), QString::fromLatin1(text));
        // txth is in neither list: it shows 0.02 but is disabled until 等比 is chosen.
        QCOMPARE(InputFields(w), QStringLiteral("txtP txtM txtn"));
        QCOMPARE(ResultFields(w), QStringLiteral("txtS txti"));
        QCOMPARE(s->state.S, 2.0f);
        QCOMPARE(s->state.i, 0.03f);
        const std::pair<const char*, const char*> captions[] = {
            {"fraCatR", "年価種別"}, {"fraPayR", "支払時期"}, {"fraKnown", "既知の価値"}};
        for (const auto& [frame, caption] : captions)
            QCOMPARE(GuiSession::find<QGroupBox>(w, frame)->title(), QString::fromUtf8(caption));
        // The window's buttons, the default one among them.
        auto* calc = GuiSession::find<QPushButton>(w, "cmdCalc");
        QCOMPARE(calc->text(), QStringLiteral("計　算"));
        QVERIFY(calc->isDefault());
    }

    // The window's own option buttons set what takes input at once; the main
    // window's selectors stay as they were.
    void optionClicksSetTheEnabledFields_data()
    {
        // The clicks are played in the order given. The row that goes from 等比 to 等差 shows that
        // txth is switched off again, and that the pair chosen in between survives the change of
        // kind.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("results");
        QTest::newRow("現価と終価") << QStringList{"optPS"} << "txtP txtS txtn"
                                    << "txtM txti";
        QTest::newRow("年価と終価") << QStringList{"optMS"} << "txtM txtS txtn"
                                    << "txtP txti";
        QTest::newRow("等比 takes h") << QStringList{"optRatR"} << "txtP txtM txtn txth"
                                      << "txtS txti";
        QTest::newRow("等比, then 等差")
            << QStringList{"optRatR", "optMS", "optDefR"} << "txtM txtS txtn"
            << "txtP txti";
        QTest::newRow("期首 changes nothing") << QStringList{"optBegR"} << "txtP txtM txtn"
                                              << "txtS txti";
    }
    void optionClicksSetTheEnabledFields()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, inputs);
        QFETCH(QString, results);
        // Copied before the window opens, so opening it is covered by the comparison as well as
        // the clicks.
        const core::CalcState before = s->state;
        QWidget* w = openRate();
        QVERIFY(w);
        for (const QString& name : clicks) GuiSession::click(w, qPrintable(name));
        QCOMPARE(InputFields(w), inputs);
        QCOMPARE(ResultFields(w), results);
        // These three are the main window's selectors. The rate window keeps its own in other
        // members, such as RCat.
        QCOMPARE(s->state.Cat, before.Cat);
        QCOMPARE(s->state.PayV, before.PayV);
        QCOMPARE(s->state.Val, before.Val);
    }

    void aKindShowsItsOwnPeriodicValue()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        auto* txtM = GuiSession::find<QLineEdit>(w, "txtM");
        // The one field txtM serves three kinds and is loaded anew from the state when the kind
        // changes: 0.1 for 等価, 0.05 for 等差 and 0.08 for 等比. Its accessible name changes with it.
        GuiSession::click(w, "optDefR");
        QCOMPARE(txtM->text(), QStringLiteral("0.05"));
        QCOMPARE(txtM->accessibleName(), QStringLiteral("年価（M/U/A）: U"));
        GuiSession::click(w, "optRatR");
        QCOMPARE(txtM->text(), QStringLiteral("0.08"));
        // The selector is in the state right after the click; no calculation is needed to store
        // it.
        QCOMPARE(s->state.RCat, core::SeriesKind::Rat);
        // Reopened, the window shows the selectors it left.
        w->close();
        // Lets the closing finish before the window is asked for again. The old pointer must not
        // be used after this, which is why w is assigned anew.
        GuiSession::settle();
        w = openRate();
        QVERIFY(w);
        QVERIFY(GuiSession::find<QRadioButton>(w, "optRatR")->isChecked());
        QCOMPARE(InputFields(w), QStringLiteral("txtP txtM txtn txth"));
    }

    // Expected rates and third values from the series themselves, computed
    // apart from the program and rounded to single precision.
    void findsTheRateAndTheThirdValue_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("i");
        // Holds a field name and its expected text, parted by a colon and a space. In the first
        // row the money doubles in 10 periods, so the rate is 2^(1/10) - 1 = 0.07177346, and the
        // periodic value is 1000000 x 0.07177346 / (1 - 1/2) = 143546.9.
        QTest::addColumn<QString>("third");  // field: text
        QTest::newRow("100 万円が 10 年で 200 万円")
            << "optPS" << "1000000" << "" << "2000000" << "10" << "0.07177346"
            << "txtM: 143546.9";
        QTest::newRow("毎年 15 万円を 10 年, 投資 100 万円")
            << "optPM" << "1000000" << "150000" << "" << "10" << "0.08144166" << "txtS: 2187918";
        QTest::newRow("a losing investment: 200 periods of 500 for 200,000")
            << "optPM" << "200000" << "500" << "" << "200" << "-0.006236653" << "txtS: 57230.16";
    }
    void findsTheRateAndTheThirdValue()
    {
        QFETCH(QString, pair);
        QFETCH(QString, p);
        QFETCH(QString, m);
        // This local hides the member of the same name, so the member is reached through this->
        // below.
        QFETCH(QString, s);
        QFETCH(QString, n);
        QFETCH(QString, i);
        QFETCH(QString, third);
        QWidget* w = openRate();
        QVERIFY(w);
        // The pair is chosen before typing, because a field that shows a result is read-only and
        // would ignore the keys.
        GuiSession::click(w, qPrintable(pair));
        typeGiven({{"txtP", p}, {"txtM", m}, {"txtS", s}, {"txtn", n}});
        GuiSession::click(w, "cmdCalc");
        // Checked first, so that a refusal is reported as its message and not as a puzzling empty
        // result field.
        QCOMPARE(this->s->messages.texts(), QStringList{});
        QCOMPARE(GuiSession::text(w, "txti"), i);
        const QStringList fieldText = third.split(QStringLiteral(": "));
        QCOMPARE(GuiSession::text(w, qPrintable(fieldText[0])), fieldText[1]);
        // Formatted with the 7 significant digits that the field shows, so the stored rate and the
        // displayed one must agree.
        QCOMPARE(QString::number(double(this->s->state.i), 'g', 7), i);
    }

    // The rate is the rate of every window: the calculation windows show it.
    void theRateIsShared()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        GuiSession::click(w, "optPS");
        fill({{"txtP", "100"}, {"txtS", "200"}, {"txtn", "10"}});
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(GuiSession::text(w, "txti"), QStringLiteral("0.07177346"));
        // Opens the value window, which must show the rate just found and the present value typed
        // in the rate window.
        GuiSession::click(main(), "cmdOK");
        QCOMPARE(GuiSession::text(value(), "txti"), QStringLiteral("0.07177346"));
        QCOMPARE(GuiSession::text(value(), "txtP"), QStringLiteral("100"));
        // The period window is a second reader of the same state. The selector is set back to the
        // value window afterwards.
        GuiSession::click(main(), "optPeriod");
        GuiSession::click(main(), "cmdOK");
        QCOMPARE(GuiSession::text(period(), "txti"), QStringLiteral("0.07177346"));
        GuiSession::click(main(), "optValue");
        // And a value stored there is what the rate window shows when opened.
        GuiSession::type(value(), "txtn", QStringLiteral("20"));
        GuiSession::click(value(), "cmdCalc");
        // The window has to be closed and opened anew, because asking for it while it is open
        // brings back the same window.
        w->close();
        GuiSession::settle();
        QCOMPARE(GuiSession::text(openRate(), "txtn"), QStringLiteral("20"));
    }

    // Refusals as in the value conversion window: the field's message, earlier
    // stores kept, nothing computed.
    void refusesAFieldAndKeepsEarlierStores_data()
    {
        // Each row picks an option that makes its field an input: S needs optPS, the periodic
        // value is typed under optMS, and h needs optRatR.
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative P") << "optPM" << "txtP" << "-5" << "現価が不正です。";
        QTest::newRow("negative S") << "optPS" << "txtS" << "-1" << "終価が不正です。";
        QTest::newRow("negative n") << "optPM" << "txtn" << "-1" << "期間が不正です。";
        QTest::newRow("a word for 年価") << "optMS" << "txtM" << "abc" << "年価が不正です。";
        QTest::newRow("a word for h") << "optRatR" << "txth" << "x" << "変動率が不正です。";
    }
    void refusesAFieldAndKeepsEarlierStores()
    {
        QFETCH(QString, pair);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QWidget* w = openRate();
        QVERIFY(w);
        GuiSession::click(w, qPrintable(pair));
        // Valid values come first, so the text typed next is the one thing wrong in the window.
        fill({{"txtP", "7"}, {"txtM", "8"}, {"txtS", "9"}});
        GuiSession::type(w, qPrintable(field), text);
        // Taken before the calculation, to show that a refusal leaves the stored rate alone.
        const float i = s->state.i;
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{message});
        s->messages.shown.clear();
        QCOMPARE(s->state.i, i);
        QCOMPARE(GuiSession::text(w, "txti"), QString());
        // The fields before the refused one in tab order were stored.
        if (field == "txtn") QCOMPARE(s->state.P, 7.0f);
        // Fields are read and stored one after another, and the calculation stops at the first
        // refused one. In the row for S, the 7 in txtP is therefore already in the state when the
        // -1 is refused.
        if (field == "txtS") QCOMPARE(s->state.P, 7.0f);
        if (field == "txtP") QCOMPARE(s->state.P, -5.0f);  // stored, then refused
    }

    void negativePeriodicValuesAndRatesOfChangePass()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        // Both clicks are needed: 等比 makes txth an input, and 年価と終価 does the same for txtM and
        // txtS.
        GuiSession::click(w, "optRatR");
        GuiSession::click(w, "optMS");
        fill({{"txtM", "-100"}, {"txtS", "0"}, {"txtn", "3"}, {"txth", "-0.05"}});
        GuiSession::click(w, "cmdCalc");
        // Accepted: what follows is the solver's answer, not a refusal.
        for (const QString& text : s->messages.texts())
            QVERIFY2(!text.endsWith(QStringLiteral("が不正です。")), qPrintable(text));
        s->messages.shown.clear();
        // The typed texts must arrive in the state with their signs. For 等比, the text of txtM is
        // stored in the member A.
        QCOMPARE(s->state.A, -100.0f);
        QCOMPARE(s->state.h, -0.05f);
    }

    // Where no rate or more than one fits, the result fields are emptied and
    // nothing is stored.
    void reportsNoRateAndNoSingleRate_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("message");
        // With no periods, nothing can grow, so the present and final values must be equal. For 5
        // and 5 the rate does not matter, and for 5 and 6 no rate can help; the two cases have
        // different messages.
        QTest::newRow("n = 0, P = S: every rate fits") << "optPS"
                                                       << "5"
                                                       << "5"
                                                       << "0" << kEveryRate;
        QTest::newRow("n = 0, P ≠ S: none fits")
            << "optPS" << "5" << "6" << "0" << "計算できません。入力値を確認してください。";
    }
    void reportsNoRateAndNoSingleRate()
    {
        QFETCH(QString, pair);
        QFETCH(QString, p);
        QFETCH(QString, s);
        QFETCH(QString, n);
        QFETCH(QString, message);
        QWidget* w = openRate();
        QVERIFY(w);
        GuiSession::click(w, qPrintable(pair));
        GuiSession::type(w, "txtP", p);
        GuiSession::type(w, "txtS", s);
        GuiSession::type(w, "txtn", n);
        // Taken after typing and before the calculation, so the comparison covers just what the
        // button does.
        const core::CalcState before = this->s->state;
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(this->s->messages.texts(), QStringList{message});
        this->s->messages.shown.clear();
        QCOMPARE(GuiSession::text(w, "txti"), QString());
        QCOMPARE(GuiSession::text(w, "txtM"), QString());
        QCOMPARE(this->s->state.i, before.i);
        // Under optPS the periodic value is the third value, so it must be left as it was, like
        // the rate.
        QCOMPARE(this->s->state.M, before.M);
    }

    void enterCalculatesAndEscDoesNothing()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        GuiSession::click(w, "optPS");
        fill({{"txtP", "100"}, {"txtS", "200"}, {"txtn", "10"}});
        auto* txtn = GuiSession::find<QLineEdit>(w, "txtn");
        txtn->setFocus();
        // Return in a text field reaches the default button, which is cmdCalc.
        QTest::keyClick(txtn, Qt::Key_Return);
        QCOMPARE(GuiSession::text(w, "txti"), QStringLiteral("0.07177346"));
        // Escape would close an ordinary QDialog; this window must stay open.
        QTest::keyClick(txtn, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        GuiSession::click(w, "cmdClear");
        // Clearing empties the two results as well as the inputs.
        for (const char* name : kFields) QCOMPARE(GuiSession::text(w, name), QString());
        GuiSession::click(w, "cmdClose");
        GuiSession::settle();
        // The window is gone for good once the closing has settled, not merely hidden.
        QCOMPARE(rate(), nullptr);
    }

    // Tab runs the three groups, the six fields, then the four buttons.
    void tabOrderAndTheFirstFocus()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), GuiSession::find(w, "optEquR"));
        // With 等比 chosen, txth is enabled and all six fields take part in the Tab order. A
        // disabled txth would be passed over.
        GuiSession::click(w, "optRatR");
        GuiSession::click(w, "optMS");
        QStringList order;
        QWidget* f = GuiSession::find(w, "optRatR");
        f->setFocus();
        // Thirteen stops: three groups, six fields and four buttons. Tab enters a group of option
        // buttons at the checked one, so each group counts once. The name is noted before Tab
        // moves the focus on.
        for (int k = 0; k < 13; ++k) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"optRatR", "optEndR", "optMS", "txtP", "txtM", "txtS", "txti", "txtn",
                              "txth", "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"}));
    }

    // The results are reached by Tab, selected and copied, drawn as the
    // inputs are, and not edited.
    void resultsAreReadOnly()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        GuiSession::click(w, "optPS");
        fill({{"txtP", "100"}, {"txtS", "200"}, {"txtn", "10"}});
        GuiSession::click(w, "cmdCalc");
        auto* rate = GuiSession::find<QLineEdit>(w, "txti");
        auto* input = GuiSession::find<QLineEdit>(w, "txtP");
        QCOMPARE(rate->text(), QStringLiteral("0.07177346"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        input->setFocus(Qt::TabFocusReason);
        // From txtP, three Tabs lead over txtM and txtS to txti. Under optPS, txtM is itself a
        // result, so a read-only field is also passed on the way.
        QTest::keyClick(input, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rate);
        QVERIFY(rate->hasSelectedText());  // Tab selects the whole text, as in an input
        QCOMPARE(rate->selectedText(), rate->text());
        // The whole text is selected at this point, so in an editable field this one key would
        // replace it all.
        QTest::keyClicks(rate, QStringLiteral("9"));
        QTest::keyClick(rate, Qt::Key_Backspace);
        QCOMPARE(rate->text(), QStringLiteral("0.07177346"));
        QCOMPARE(rate->palette().color(QPalette::Text), input->palette().color(QPalette::Text));
        // Equal colour groups mean that the result is not drawn in the grey of a disabled field.
        QCOMPARE(rate->palette().currentColorGroup(), input->palette().currentColorGroup());
        QVERIFY(rate->isEnabled());
    }

    // After 等比 期首 年価と終価 with M = 100, S = 2500, n = 15, h = 0.03, each
    // change leaves both results empty; the state keeps what was found.
    void anyChangeEmptiesTheResults_data()
    {
        // An empty entry means that the step is left out. The option rows only click, the edit
        // rows only type, and the refused rows type a bad value and then press cmdCalc.
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("等価") << "optEquR"
                              << ""
                              << ""
                              << "";
        QTest::newRow("期末") << "optEndR"
                              << ""
                              << ""
                              << "";
        QTest::newRow("現価と年価") << "optPM"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("an edit of n") << ""
                                      << "txtn"
                                      << "16"
                                      << "";
        QTest::newRow("an edit of h") << ""
                                      << "txth"
                                      << "0.031"
                                      << "";
        QTest::newRow("a refused n") << "cmdCalc"
                                     << "txtn"
                                     << "-1"
                                     << "期間が不正です。";
        QTest::newRow("a refused S") << "cmdCalc"
                                     << "txtS"
                                     << "x"
                                     << "終価が不正です。";
    }
    void anyChangeEmptiesTheResults()
    {
        QFETCH(QString, click);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QWidget* w = openRate();
        QVERIFY(w);
        // Chosen before the texts are filled in, since a change of option can load fields anew
        // from the state.
        for (const char* option : {"optRatR", "optBegR", "optMS"}) GuiSession::click(w, option);
        fill({{"txtM", "100"}, {"txtS", "2500"}, {"txtn", "15"}, {"txth", "0.03"}});
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(GuiSession::text(w, "txti"), QStringLiteral("0.03863561"));
        QCOMPARE(GuiSession::text(w, "txtP"), QStringLiteral("1415.767"));
        // The state as the successful calculation left it. The later checks compare with this and
        // not with the values from before the window opened.
        const core::CalcState found = s->state;
        // Typing comes before the click, because in the refused rows the click is cmdCalc and must
        // read the new text.
        if (!field.isEmpty()) GuiSession::type(w, qPrintable(field), text);
        if (!click.isEmpty()) GuiSession::click(w, qPrintable(click));
        QCOMPARE(s->messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        s->messages.shown.clear();
        // Asked for after the change, because an option can move the results: 現価と年価 makes txtS a
        // result in place of txtP.
        const QStringList results = ResultFields(w).split(' ');
        // Splitting an empty string still gives one empty entry, so the size is checked before the
        // names are used.
        QCOMPARE(results.size(), 2);
        for (const QString& result : results)
            QVERIFY2(GuiSession::text(w, qPrintable(result)).isEmpty(), qPrintable(result));
        QCOMPARE(s->state.i, found.i);
        QCOMPARE(s->state.P, found.P);
    }

    // A known value that becomes a result empties; a result that becomes a
    // known value opens from the state, as at opening.
    void aResultThatBecomesAnInputShowsTheState()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        // The window opens with P and M as inputs. Choosing optPS turns txtS into an input, which
        // loads 2 from the state, and txtM into a result, which empties it. The next click does
        // the same for txtM, which loads 0.1, and for txtP.
        GuiSession::click(w, "optPS");
        QCOMPARE(GuiSession::text(w, "txtS"), QStringLiteral("2"));
        QCOMPARE(GuiSession::text(w, "txtM"), QString());
        GuiSession::click(w, "optMS");
        QCOMPARE(GuiSession::text(w, "txtM"), QStringLiteral("0.1"));
        QCOMPARE(GuiSession::text(w, "txtP"), QString());
    }

    // One rate whose third value has none: the rate is shown and stored, the
    // third field is empty, and an information box says which value.
    void aRateWithoutItsThirdValue_data()
    {
        // In the first row the rate is 121 / 100 - 1 = 0.21. In the second, payments of 1 on a
        // present value of 1E-20 give a rate of about 1E+20; the final value would be near 1E-20 x
        // (1E+20)^5 = 1E+80, far beyond the largest single-precision number, about 3.4E+38.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("rate");  // computed apart, rounded as shown
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("message");
        QTest::newRow("等差 期末 現価と終価, one period")
            << QStringList{"optDefR", "optEndR", "optPS"} << "100"
            << ""
            << "121"
            << "1"
            << "0.21"
            << "txtM"
            << "年価は計算できません。";
        QTest::newRow("等価 期末 現価と年価, S beyond the range")
            << QStringList{"optEquR", "optEndR", "optPM"} << "1E-20"
            << "1"
            << ""
            << "5"
            << "1E+20"
            << "txtS"
            << "終価は計算できません。";
    }
    void aRateWithoutItsThirdValue()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, p);
        QFETCH(QString, m);
        QFETCH(QString, s);
        QFETCH(QString, n);
        QFETCH(QString, rate);
        QFETCH(QString, third);
        QFETCH(QString, message);
        QWidget* w = openRate();
        QVERIFY(w);
        for (const QString& option : options) GuiSession::click(w, qPrintable(option));
        typeGiven({{"txtP", p}, {"txtM", m}, {"txtS", s}, {"txtn", n}});
        const core::CalcState before = this->s->state;
        GuiSession::click(w, "cmdCalc");
        auto& shown = this->s->messages.shown;
        // The size is checked before the first element is read. It also shows that the failure of
        // the third value brings up one box and no more.
        QCOMPARE(shown.size(), std::size_t(1));
        // Information and not Critical, because a rate was found; compare notUniqueListsTheRates,
        // where none is stored.
        QCOMPARE(shown[0].icon, Messages::Icon::Information);
        QCOMPARE(shown[0].title, QStringLiteral("利率"));
        QCOMPARE(shown[0].text, message);
        shown.clear();
        QCOMPARE(GuiSession::text(w, "txti"), rate);
        QCOMPARE(GuiSession::text(w, qPrintable(third)), QString());
        // The upper-case 'G' writes the exponent as in the field, 1E+20 and not 1e+20.
        QCOMPARE(QString::number(double(this->s->state.i), 'G', 7), rate);
        // The third value keeps what it held.
        const auto thirdOf = [&](const core::CalcState& st) {
            // The third value is either S or the periodic value, and which member holds the latter
            // depends on the kind of series.
            return third == "txtS" ? st.S : st.Value(core::PeriodicQuantity(st.RCat));
        };
        QCOMPARE(thirdOf(this->s->state), thirdOf(before));
    }

    // Not one rate: both results empty, nothing stored, and the box lists the
    // rates that fit on its second line.
    void notUniqueListsTheRates_data()
    {
        // In the first row the payments are 1 and then 1 x (1 - 3) = -2. With a present value of
        // 0.1 this gives 0.1y^2 - y + 2 = 0, so y = 5 -+ sqrt 5, and both rates, 1.763932 and
        // 6.236068, fit. Payments that change sign are what allows two answers.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("h");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("third");  // the quantity found besides the rate
        // P = (y - 2) / y^2 at y = 1 + i: the rates 4 -+ sqrt 5 (as stored, computed apart).
        QTest::newRow("two rates")
            << QStringList{"optRatR", "optEndR", "optPM"} << "0.1"
            << "1"
            << ""
            << "2"
            << "-3"
            << "利率が一つに定まりません。\n当てはまる利率は 1.763932 と 6.236068 です。"
            << "S";
        QTest::newRow("every rate") << QStringList{"optEquR", "optEndR", "optPS"} << "5"
                                    << ""
                                    << "5"
                                    << "0"
                                    << "" << kEveryRate << "M";
    }
    void notUniqueListsTheRates()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, p);
        QFETCH(QString, m);
        QFETCH(QString, s);
        QFETCH(QString, n);
        QFETCH(QString, h);
        QFETCH(QString, message);
        QFETCH(QString, third);
        QWidget* w = openRate();
        QVERIFY(w);
        for (const QString& option : options) GuiSession::click(w, qPrintable(option));
        typeGiven({{"txtP", p}, {"txtM", m}, {"txtS", s}, {"txtn", n}, {"txth", h}});
        // Taken after typing, so that the inputs stored by the calculation do not matter and only
        // the two results are compared.
        const core::CalcState before = this->s->state;
        GuiSession::click(w, "cmdCalc");
        auto& shown = this->s->messages.shown;
        QCOMPARE(shown.size(), std::size_t(1));
        // A copy and not a reference, because the list is cleared on the next line while the box
        // is still needed further down.
        const test::RecordedMessage box = shown[0];
        shown.clear();
        QCOMPARE(box.icon, Messages::Icon::Critical);
        for (const QString& result : ResultFields(w).split(' '))
            QVERIFY2(GuiSession::text(w, qPrintable(result)).isEmpty(), qPrintable(result));
        // The inputs are stored as 計　算 reads them; the results are not.
        QCOMPARE(this->s->state.i, before.i);
        // The rows name the third value by letter. M is enough for the other case, as that row
        // uses 等価, whose periodic value is M.
        const core::Quantity q = third == "S" ? core::Quantity::S : core::Quantity::M;
        QCOMPARE(this->s->state.Value(q), before.Value(q));
        QCOMPARE(box.text, message);
    }

    // Every line of each case's notes shows in the help window, without scrolling.
    void helpShowsEveryLineOfTheNotes()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        // Runs through all 18 cases, 3 kinds x 2 payment times x 3 known pairs, in one window. A
        // long note in any single case could be the one that needs a scroll bar.
        for (const char* cat : {"optEquR", "optDefR", "optRatR"}) {
            for (const char* pay : {"optEndR", "optBegR"}) {
                for (const char* known : {"optPM", "optPS", "optMS"}) {
                    const QString tag = QStringLiteral("%1 %2 %3").arg(cat, pay, known);
                    for (const char* option : {cat, pay, known}) GuiSession::click(w, option);
                    GuiSession::click(w, "cmdHelp");
                    QWidget* help = help2();
                    QVERIFY(help && help->isVisible());
                    auto* notes = GuiSession::find<QPlainTextEdit>(help, "txtComm");
                    // Looked up by the selectors in the state, which the three clicks have just
                    // set.
                    const std::string& text =
                        s->help.CommTextR(s->state.RKnown, s->state.RPay, s->state.RCat);
                    // The stored texts end their lines with CR LF, while QPlainTextEdit returns a
                    // bare LF, so the expected text is converted first.
                    QCOMPARE(notes->toPlainText(),
                             QString::fromStdString(text).replace(QStringLiteral("\r\n"),
                                                                  QStringLiteral("\n")));
                    // A scroll bar whose maximum is 0 has nowhere to go, which means that the
                    // whole text fits.
                    QVERIFY2(notes->verticalScrollBar()->maximum() == 0, qPrintable(tag));
                    // The box lies in its frame, above the button, inside the window.
                    QWidget* frame = GuiSession::find(help, "fraComm");
                    QWidget* close = GuiSession::find(help, "cmdClose");
                    // geometry() is relative to the parent widget, so the box is measured against
                    // the height of its frame. bottom() is inclusive, so a value below the height
                    // means that the last row is still inside.
                    QVERIFY2(notes->geometry().bottom() < frame->height(), qPrintable(tag));
                    QVERIFY2(frame->geometry().bottom() < close->y(), qPrintable(tag));
                    QVERIFY2(close->geometry().bottom() < help->height(), qPrintable(tag));
                }
            }
        }
    }

    void askedAgainItComesBackFromMinimized()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        w->showMinimized();
        QVERIFY(w->isMinimized());
        // The same pointer must come back: asking again restores the minimized window and does not
        // build a second one.
        QCOMPARE(openRate(), w);
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
    }

    // ヘルプ shows the window's own case, not the main window's.
    void helpShowsTheRateCase()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        // All three selectors are moved away from the opening choice of 等価, 期末 and 現価と年価, so help
        // that ignored any one of them would show another case.
        GuiSession::click(w, "optRatR");
        GuiSession::click(w, "optBegR");
        GuiSession::click(w, "optMS");
        GuiSession::click(w, "cmdHelp");
        QVERIFY(help2() && help2()->isVisible());
        const auto& h = s->help;
        const auto text = [this](const char* box) {
            return GuiSession::find<QPlainTextEdit>(help2(), box)->toPlainText();
        };
        using core::KnownPair;
        using core::PayTiming;
        using core::SeriesKind;
        const auto shown = [](const std::string& t) {
            return QString::fromStdString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        };
        QCOMPARE(text("txtFunc"), shown(h.FuncTextR(KnownPair::MS, PayTiming::Beg, SeriesKind::Rat)));
        // Shows that the texts of the two cases differ; without this, the equality above could
        // hold for the wrong case.
        QVERIFY(text("txtFunc") != shown(h.FuncTextR(KnownPair::PM, PayTiming::End, SeriesKind::Equ)));
        // Asks only that the box contains this formula text, so the box may hold more than the
        // entry with index 0.
        QVERIFY(text("txtForm").contains(
            shown(h.FormTextR(0, KnownPair::MS, PayTiming::Beg, SeriesKind::Rat))));
        QCOMPARE(text("txtComm"),
                 shown(h.CommTextR(KnownPair::MS, PayTiming::Beg, SeriesKind::Rat)));
    }

    // A screen reader reads each field by its label, the periodic one with its kind.
    void fieldsReadByTheirLabels()
    {
        QWidget* w = openRate();
        QVERIFY(w);
        // The names are expected for read-only and disabled fields too: at opening, txtS and txti
        // are results and txth is disabled. The M at the end of the second name stands for the
        // kind chosen at opening, and turns to U under 等差.
        const std::pair<const char*, const char*> names[] = {
            {"txtP", "現価（P）"}, {"txtM", "年価（M/U/A）: M"}, {"txtS", "終価（S）"},
            {"txti", "利率（i）"}, {"txtn", "期間（n）"},        {"txth", "変動率（h）"}};
        for (const auto& [field, name] : names) {
            QAccessibleInterface* a = orvanta::ui::test::Accessible(GuiSession::find(w, field));
            // Stops before the name is read if the field has no accessible interface.
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(name));
        }
    }
};

QTEST_MAIN(RateWindowTest)
#include "RateWindowTest.moc"
