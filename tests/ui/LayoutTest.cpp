// The layout tables as the built windows carry them: names, places, sizes,
// focus order and captions that fit.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

#include "FatalTest.h"
#include "GuiTest.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Window.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmValue.h"

using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

// Opens the finished windows and measures them against the figures of their layout tables, which
// are given in twips and turned into pixels by Px() and TwipsRect(). The tests go from the
// conversion itself over the window geometry and the names to focus order, captions, fonts and
// stacking. Several run once per window, with rows from a _data slot. The last one leaves the real
// windows aside and builds small tables of its own, each with one fault, to check that the builder
// stops the program with the right message.
class LayoutTest : public test::GuiTest {
    Q_OBJECT

private slots:
    // There are 15 twips to a pixel, as 1440 twips make an inch and 96 pixels do too. So 3585 / 15
    // = 239, while 8 / 15 = 0.53 rounds to 1 and 7 / 15 = 0.47 to 0.
    void twipsBecomeDeviceIndependentPixels()
    {
        QCOMPARE(Px(15), 1);
        QCOMPARE(Px(3585), 239);  // the concept diagram with its border
        QCOMPARE(Px(8), 1);       // halves round up
        QCOMPARE(Px(7), 0);
        // Each of the four numbers is converted by itself: 240, 6240, 1935 and 375 twips give 16,
        // 416, 129 and 25 pixels.
        QCOMPARE(TwipsRect(240, 6240, 1935, 375), QRect(16, 416, 129, 25));
    }

    void windowsHaveTheirClientAreas_data()
    {
        QTest::addColumn<Win>("window");
        // The rectangle holds the place on the screen as well as the size: frmForm1 starts at
        // pixel (129, 112) and measures 553 x 461.
        QTest::addColumn<QRect>("client");  // twips
        QTest::addColumn<bool>("menuBar");
        QTest::newRow("frmForm1") << Win::Main << QRect(1935, 1680, 8295, 6915) << true;
        QTest::newRow("frmValue") << Win::Value << QRect(2070, 1815, 4590, 3375) << false;
        QTest::newRow("frmPeriod") << Win::Period << QRect(1800, 1950, 4590, 3375) << false;
        QTest::newRow("frmRate") << Win::Rate << QRect(2370, 1515, 5130, 6255) << false;
        QTest::newRow("frmHelp") << Win::Help << QRect(1800, 1680, 7710, 6660) << false;
        QTest::newRow("frmHelp2") << Win::Help2 << QRect(2070, 1410, 7350, 5715) << false;
        QTest::newRow("frmAbout") << Win::About << QRect(2340, 1935, 5730, 3555) << false;
    }
    void windowsHaveTheirClientAreas()
    {
        QFETCH(Win, window);
        QFETCH(QRect, client);
        QFETCH(bool, menuBar);
        auto* w = qobject_cast<Window*>(ask(window));
        QVERIFY(w);
        // The row's tag doubles as the expected object name, so a row cannot be renamed freely.
        QCOMPARE(w->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(w->parentWidget() == nullptr);  // no owner window
        // The table's controls lie in the client area, measured on the screen;
        // a menu bar stands above it, as a window frame's menu does.
        const QWidget* area = w->ClientArea();
        const QRect expected = TwipsRect(client.x(), client.y(), client.width(), client.height());
        QCOMPARE(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), expected);
        QCOMPARE(w->MenuBar() != nullptr, menuBar);
        const int bar = menuBar ? Px(Window::kMenuBarTwips) : 0;
        // The bar is added on top: only the upper edge moves up, by the height of the bar, and the
        // client area stays where the table puts it.
        QCOMPARE(w->geometry(), expected.adjusted(0, -bar, 0, 0));
        if (menuBar) {
            QCOMPARE(w->MenuBar()->geometry(), QRect(0, 0, expected.width(), bar));
            QCOMPARE(area->parentWidget(), w);
            // OK lies on the screen where the table puts it in the client area.
            const QWidget* ok = GuiSession::find(w, "cmdOK");
            // In pixels, cmdOK lies at (16, 416) in the client area, which itself starts at (129,
            // 112), so it appears at (145, 528) on the screen. The menu bar must not push it down.
            QCOMPARE(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()),
                     TwipsRect(240, 6240, 1935, 375).translated(expected.topLeft()));
            // Resized, the bar spans the window and the controls stay.
            w->resize(w->width() + 100, w->height() + 50);
            QCOMPARE(w->MenuBar()->geometry(), QRect(0, 0, expected.width() + 100, bar));
            // The client area keeps its size, so the added 100 x 50 pixels lie outside it.
            QCOMPARE(area->geometry(), QRect(0, bar, expected.width(), expected.height()));
        }
    }

    // The rows come from a helper shared with the caption test. They have to provide the column
    // "window" that the test fetches.
    void controlNamesAreUniqueAndInsideTheirContainers_data() { test::AddWindowRows(); }
    void controlNamesAreUniqueAndInsideTheirContainers()
    {
        QFETCH(Win, window);
        QWidget* w = ask(window);
        QSet<QString> names;
        int count = 0;
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // Widgets that Qt creates inside its own controls have no name or one starting with
            // qt_, such as the viewport of a scroll area. These repeat within a window and would
            // count as duplicates.
            if (child->objectName().isEmpty() || child->objectName().startsWith("qt_")) continue;
            ++count;
            QVERIFY2(!names.contains(child->objectName()), qPrintable(child->objectName()));
            names.insert(child->objectName());
            if (child->isWindow()) continue;  // a menu pops up where it is opened
            // rect() is the parent's area in its own coordinates, which are also those of the
            // child's geometry(), so the two compare directly at any depth of nesting.
            const QRect inside = child->parentWidget()->rect();
            QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        }
        // Without a lower bound the test would pass for a window in which no named control was
        // found.
        QVERIFY(count >= 7);
    }

    // Controls have fixed places and no layout moves them: at double the window size cmdHelp is
    // still at (160, 184), 121 x 25 pixels.
    void controlsKeepTheirPlacesWhenResized()
    {
        QWidget* w = ask(Win::Value);
        const QRect before = GuiSession::find(w, "cmdHelp")->geometry();
        w->resize(w->width() * 2, w->height() * 2);
        QCOMPARE(GuiSession::find(w, "cmdHelp")->geometry(), before);
        QCOMPARE(before, TwipsRect(2400, 2760, 1815, 375));
    }

    void focusFollowsTheTabColumn_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QStringList>("order");
        // This is the whole chain, with fields that may be disabled, such as txtM, txtS and txth.
        // Pressing Tab skips those, so the order seen by a user can be shorter.
        QTest::newRow("frmValue") << Win::Value
                                  << QStringList{"txtP",     "txtM",   "txtS",    "txti",
                                                 "txtn",     "txth",   "cmdCalc", "cmdClear",
                                                 "cmdClose", "cmdHelp"};
        QTest::newRow("frmPeriod")
            << Win::Period << QStringList{"txtC",    "txtR",     "txtn",     "txti",
                                          "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        // All the options are listed, not one per group: the chain holds every button, and
        // stopping once per group is a matter of key handling.
        QTest::newRow("frmForm1") << Win::Main
                                  << QStringList{"optValue", "optEqu",    "optDef",     "optRat",
                                                 "optEndV",  "optBegV",   "optP",       "optM",
                                                 "optS",     "optPeriod", "optEndP",    "optBegP",
                                                 "cmdOK",    "cmdHelp",   "cmdVersion", "cmdEnd"};
        QTest::newRow("frmHelp") << Win::Help
                                 << QStringList{"txtHelp1", "txtHelp2", "cmdReadMe", "cmdExplan",
                                                "cmdClose"};
        QTest::newRow("frmHelp2") << Win::Help2
                                  << QStringList{"txtFunc", "txtForm", "txtComm", "cmdClose"};
        QTest::newRow("frmAbout") << Win::About << QStringList{"cmdOK", "cmdSysInfo"};
    }
    // Follows Qt's focus chain from the first expected control until it is back there, and
    // collects the named widgets that accept Tab.
    void focusFollowsTheTabColumn()
    {
        QFETCH(Win, window);
        QFETCH(QStringList, order);
        QWidget* w = ask(window);
        QWidget* first = GuiSession::find(w, qPrintable(order.first()));
        QStringList chain;
        QWidget* at = first;
        do {
            // The chain also runs through the window itself, unnamed inner widgets, and labels and
            // frames that take no focus. None of these belong in the order.
            if (at != w && !at->objectName().isEmpty() && at->focusPolicy() & Qt::TabFocus) {
                chain << at->objectName();
            }
            at = at->nextInFocusChain();
        } while (at != first && chain.size() < 64);
        QCOMPARE(chain, order);
    }

    void captionsFitTheirControls_data() { test::AddWindowRows(); }
    // Compares the width of each caption, in the control's own font, with the room the control has
    // for it. A failure gives both numbers in pixels.
    void captionsFitTheirControls()
    {
        QFETCH(Win, window);
        QWidget* w = ask(window);
        for (QWidget* child : w->findChildren<QWidget*>()) {
            QString text;
            int room = child->width();
            if (auto* label = qobject_cast<QLabel*>(child)) {
                // A label that wraps may be wider than its room on one line, so this measure does
                // not apply.
                if (label->wordWrap()) continue;
                text = label->text();
            } else if (auto* radio = qobject_cast<QAbstractButton*>(child)) {
                // The ampersand marks the access key and is not drawn, so it must not add to the
                // width.
                text = radio->text().remove('&');
                if (qobject_cast<QRadioButton*>(child)) {
                    // A radio button shares its width with the round indicator and the gap after
                    // it, and the style knows both sizes.
                    room -= child->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                            child->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                }
            } else if (auto* frame = qobject_cast<QGroupBox*>(child)) {
                text = frame->title();
            }
            // Kinds of control not handled above have no caption here, and empty captions need no
            // room.
            if (text.isEmpty()) continue;
            const int need = child->fontMetrics().horizontalAdvance(text);
            QVERIFY2(
                need <= room,
                qPrintable(
                    QStringLiteral("%1: %2 > %3").arg(child->objectName()).arg(need).arg(room)));
        }
    }

    void windowFontsAreNinePointBoldWhereTheTablesSay()
    {
        for (Win window : {Win::Value, Win::Period}) {
            QWidget* w = ask(window);
            QCOMPARE(w->font().pointSize(), 9);
            QVERIFY(w->font().bold());
            for (QWidget* child : w->findChildren<QWidget*>()) QVERIFY(child->font().bold());
        }
        QWidget* m = main();
        QVERIFY(!m->font().bold());
        // Qt hands a parent's font down to its children, so an option in this bold frame would
        // turn bold too unless it is given a font of its own.
        QVERIFY(GuiSession::find(m, "fraCat")->font().bold());
        QVERIFY(
            !GuiSession::find(m, "optEqu")->font().bold());  // the window's font, not the frame's
        QVERIFY(GuiSession::find(m, "cmdOK")->font().bold());
        QVERIFY(!GuiSession::find(ask(Win::Help2), "txtForm")->font().bold());
    }

    // The option button sits on the frame's caption line as a sibling, not as a child. The same
    // parent is what makes the two geometries and the stacking order comparable.
    void modeButtonsLieOverTheFrameCaptions()
    {
        QWidget* m = main();
        for (auto [button, frame] :
             {std::pair{"optValue", "fraValue"}, std::pair{"optPeriod", "fraPeriod"}}) {
            QWidget* b = GuiSession::find(m, button);
            QWidget* f = GuiSession::find(m, frame);
            QCOMPARE(b->parentWidget(), f->parentWidget());
            QVERIFY(f->geometry().contains(b->geometry().topLeft()));
            // Among siblings a later child is painted over an earlier one, so the button has to
            // come after its frame or the frame would cover it.
            QVERIFY(b->parentWidget()->children().indexOf(b) >
                    b->parentWidget()->children().indexOf(f));  // in front
            // The title starts with two full-width spaces, which keep the caption clear of the
            // button lying over its start.
            QVERIFY(qobject_cast<QGroupBox*>(f)->title().startsWith(QStringLiteral("　　")));
        }
        QCOMPARE(GuiSession::find(m, "picConcept")->geometry(), TwipsRect(120, 240, 3585, 5310));
    }

    // A fault in a table or in a window's handles must not reach a user as a
    // null pointer: it ends the program at once, in every build, naming the
    // control.
    void aWrongNameEndsTheProgram_data()
    {
        // The number is an index into the faults array of the test, so rows and lambdas have to
        // stay in step.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("a missing name") << 0 << "frmTest has no control txtQ";
        QTest::newRow("handle of another kind")
            << 1 << "frmTest: lblP is a QLabel, not a QLineEdit";
        QTest::newRow("container after its contents") << 2 << "frmTest has no control fraLater";
        QTest::newRow("two controls of one name") << 3 << "frmTest has two controls named txtP";
        QTest::newRow("picture box without a picture")
            << 4 << "no picture for the picture box picNone";
        QTest::newRow("label buddy missing") << 5 << "frmTest has no control txtGone";
    }
    // Builds a correct table first, to show that names and handles work, then runs the one fault
    // the row selects and expects the program to end with its message.
    void aWrongNameEndsTheProgram()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QWidget window;
        window.setObjectName(QStringLiteral("frmTest"));
        // Stands in for a window's set of handles. The type of the member a row points to is the
        // type its control must have.
        struct Ui {
            QLabel* lblP;
            QLineEdit *txtP, *txtWrong;
        };
        // The label names txtP as its buddy although that row comes later, and this is valid. A
        // container, by contrast, has to come before its contents, as fault 2 shows.
        const ControlRow<Ui> good[] = {
            {"lblP", Kind::Label, "P", nullptr, 0, 0, 300, 300, -1, kPlain, &Ui::lblP, "txtP"},
            {"txtP", Kind::Edit, nullptr, nullptr, 0, 300, 300, 300, 0, kPlain, &Ui::txtP},
        };
        const Controls controls = BuildControls(&window, good);
        // The right name and kind give the control itself.
        const Ui ui = controls.Handles<Ui>(good);
        QCOMPARE(ui.txtP, window.findChild<QLineEdit*>("txtP"));
        QCOMPARE(ui.lblP, window.findChild<QLabel*>("lblP"));
        QCOMPARE(controls.Get<QWidget>("lblP"), window.findChild<QLabel*>("lblP"));

        const std::function<void()> faults[] = {
            [&] { controls.Get<QLineEdit>("txtQ"); },
            [&] {
                // The row makes a label but points to a QLineEdit handle. The window already has
                // an lblP from the good table, yet the message is about the kind: names have to be
                // unique within one table, not across two.
                const ControlRow<Ui> rows[] = {
                    {"lblP", Kind::Label, "P", nullptr, 0, 0, 300, 300, -1, kPlain, &Ui::txtWrong},
                };
                BuildControls(&window, rows).Handles<Ui>(rows);
            },
            [&] {
                // optA asks for fraLater before that row has been built, so the name cannot be
                // found yet.
                const ControlRow<Ui> rows[] = {
                    {"optA", Kind::Option, "A", "fraLater", 0, 0, 300, 300, 0, kPlain},
                    {"fraLater", Kind::Frame, "F", nullptr, 0, 0, 900, 900, -1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                const ControlRow<Ui> rows[] = {
                    {"txtP", Kind::Edit, nullptr, nullptr, 0, 0, 300, 300, 0, kPlain},
                    {"txtP", Kind::Edit, nullptr, nullptr, 0, 300, 300, 300, 1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                const ControlRow<Ui> rows[] = {
                    {"picNone", Kind::Picture, nullptr, nullptr, 0, 0, 300, 300, -1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                // The empty braces leave the handle unset so that the buddy, the last column, can
                // still be given.
                const ControlRow<Ui> rows[] = {
                    {"lblP", Kind::Label, "P", nullptr, 0, 0, 300, 300, -1, kPlain, {}, "txtGone"},
                };
                BuildControls(&window, rows);
            },
        };

        // The chosen lambda is handed over, not called here, so that the fatal end happens under
        // the helper's control.
        test::ExpectFatal(faults[fault], message);
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
