// The layout tables as the built windows carry them: names, places, sizes,
// focus order and captions that fit.
#include <QAbstractButton>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>

#ifdef _WIN32
#include <QProcess>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <functional>

#include "GuiTest.h"
#include "ui/Layout.h"
#include "ui/Window.h"
#include "ui/frmAbout.h"
#include "ui/frmForm1.h"
#include "ui/frmHelp.h"
#include "ui/frmHelp2.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

class LayoutTest : public test::GuiTest {
    Q_OBJECT

    QWidget* window(const QString& name)
    {
        App& app = *s->app;
        if (name == "frmForm1") return app.MainWindow();
        if (name == "frmValue") return &app.ValueWindow();
        if (name == "frmPeriod") return &app.PeriodWindow();
        if (name == "frmHelp") return &app.HelpWindow();
        if (name == "frmHelp2") return &app.Help2Window();
        return &app.AboutWindow();
    }

    void addWindows()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"frmForm1", "frmValue", "frmPeriod", "frmHelp", "frmHelp2", "frmAbout"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

private slots:
    void init() { s = std::make_unique<GuiSession>(); }
    void cleanup() { s.reset(); }

    void twipsBecomeDeviceIndependentPixels()
    {
        QCOMPARE(Px(15), 1);
        QCOMPARE(Px(3585), 239);  // the concept diagram with its border
        QCOMPARE(Px(8), 1);       // halves round up
        QCOMPARE(Px(7), 0);
        QCOMPARE(TwipsRect(240, 6240, 1935, 375), QRect(16, 416, 129, 25));
    }

    void windowsHaveTheirClientAreas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("client");  // twips
        QTest::addColumn<bool>("menuBar");
        QTest::newRow("frmForm1") << "frmForm1" << QRect(1935, 1680, 8295, 6915) << true;
        QTest::newRow("frmValue") << "frmValue" << QRect(2070, 1815, 4590, 3375) << false;
        QTest::newRow("frmPeriod") << "frmPeriod" << QRect(1800, 1950, 4590, 3375) << false;
        QTest::newRow("frmHelp") << "frmHelp" << QRect(1800, 1680, 7710, 6660) << false;
        QTest::newRow("frmHelp2") << "frmHelp2" << QRect(2070, 1410, 7350, 5715) << false;
        QTest::newRow("frmAbout") << "frmAbout" << QRect(2340, 1935, 5730, 3555) << false;
    }
    void windowsHaveTheirClientAreas()
    {
        QFETCH(QString, name);
        QFETCH(QRect, client);
        QFETCH(bool, menuBar);
        auto* w = qobject_cast<Window*>(window(name));
        QVERIFY(w);
        QCOMPARE(w->objectName(), name);
        QVERIFY(w->parentWidget() == nullptr);  // no owner window
        // The table's controls lie in the client area, measured on the screen;
        // a menu bar stands above it, as a window frame's menu does.
        const QWidget* area = w->ClientArea();
        const QRect expected = TwipsRect(client.x(), client.y(), client.width(), client.height());
        QCOMPARE(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), expected);
        QCOMPARE(w->MenuBar() != nullptr, menuBar);
        const int bar = menuBar ? Px(Window::kMenuBarTwips) : 0;
        QCOMPARE(w->geometry(), expected.adjusted(0, -bar, 0, 0));
        if (menuBar) {
            QCOMPARE(w->MenuBar()->geometry(), QRect(0, 0, expected.width(), bar));
            QCOMPARE(area->parentWidget(), w);
            // OK lies on the screen where the table puts it in the client area.
            const QWidget* ok = GuiSession::find(w, "cmdOK");
            QCOMPARE(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()),
                     TwipsRect(240, 6240, 1935, 375).translated(expected.topLeft()));
            // Resized, the bar spans the window and the controls stay.
            w->resize(w->width() + 100, w->height() + 50);
            QCOMPARE(w->MenuBar()->geometry(), QRect(0, 0, expected.width() + 100, bar));
            QCOMPARE(area->geometry(), QRect(0, bar, expected.width(), expected.height()));
        }
    }

    void controlNamesAreUniqueAndInsideTheirContainers_data() { addWindows(); }
    void controlNamesAreUniqueAndInsideTheirContainers()
    {
        QFETCH(QString, name);
        QWidget* w = window(name);
        QSet<QString> names;
        int count = 0;
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->objectName().isEmpty() || child->objectName().startsWith("qt_")) continue;
            ++count;
            QVERIFY2(!names.contains(child->objectName()), qPrintable(child->objectName()));
            names.insert(child->objectName());
            if (child->isWindow()) continue;  // a menu pops up where it is opened
            const QRect inside = child->parentWidget()->rect();
            QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        }
        QVERIFY(count >= 7);
    }

    void controlsKeepTheirPlacesWhenResized()
    {
        QWidget* w = window("frmValue");
        const QRect before = GuiSession::find(w, "cmdHelp")->geometry();
        w->resize(w->width() * 2, w->height() * 2);
        QCOMPARE(GuiSession::find(w, "cmdHelp")->geometry(), before);
        QCOMPARE(before, TwipsRect(2400, 2760, 1815, 375));
    }

    void focusFollowsTheTabColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("frmValue") << "frmValue"
                                  << QStringList{"txtP",     "txtM",   "txtS",    "txti",
                                                 "txtn",     "txth",   "cmdCalc", "cmdClear",
                                                 "cmdClose", "cmdHelp"};
        QTest::newRow("frmPeriod")
            << "frmPeriod" << QStringList{"txtC",    "txtR",     "txtn",     "txti",
                                          "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        QTest::newRow("frmForm1") << "frmForm1"
                                  << QStringList{"optValue", "optEqu",    "optDef",     "optRat",
                                                 "optEndV",  "optBegV",   "optP",       "optM",
                                                 "optS",     "optPeriod", "optEndP",    "optBegP",
                                                 "cmdOK",    "cmdHelp",   "cmdVersion", "cmdEnd"};
        QTest::newRow("frmHelp") << "frmHelp"
                                 << QStringList{"txtHelp1", "txtHelp2", "cmdReadMe", "cmdExplan",
                                                "cmdClose"};
        QTest::newRow("frmHelp2") << "frmHelp2"
                                  << QStringList{"txtFunc", "txtForm", "txtComm", "cmdClose"};
        QTest::newRow("frmAbout") << "frmAbout" << QStringList{"cmdOK", "cmdSysInfo"};
    }
    void focusFollowsTheTabColumn()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, order);
        QWidget* w = window(name);
        QWidget* first = GuiSession::find(w, qPrintable(order.first()));
        QStringList chain;
        QWidget* at = first;
        do {
            if (at != w && !at->objectName().isEmpty() && at->focusPolicy() & Qt::TabFocus) {
                chain << at->objectName();
            }
            at = at->nextInFocusChain();
        } while (at != first && chain.size() < 64);
        QCOMPARE(chain, order);
    }

    void captionsFitTheirControls_data() { addWindows(); }
    void captionsFitTheirControls()
    {
        QFETCH(QString, name);
        QWidget* w = window(name);
        for (QWidget* child : w->findChildren<QWidget*>()) {
            QString text;
            int room = child->width();
            if (auto* label = qobject_cast<QLabel*>(child)) {
                if (label->wordWrap()) continue;
                text = label->text();
            } else if (auto* radio = qobject_cast<QAbstractButton*>(child)) {
                text = radio->text().remove('&');
                if (qobject_cast<QRadioButton*>(child)) {
                    room -= child->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                            child->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                }
            } else if (auto* frame = qobject_cast<QGroupBox*>(child)) {
                text = frame->title();
            }
            if (text.isEmpty()) continue;
            const int need = child->fontMetrics().horizontalAdvance(text);
            QVERIFY2(
                need <= room,
                qPrintable(
                    QStringLiteral("%1: %2 > %3").arg(child->objectName()).arg(need).arg(room)));
        }
    }

    void windowFontsAreTheJapaneseGothic()
    {
        // "ＭＳ Ｐゴシック", or where it is missing the first of its stand-ins that is
        // installed; the whole list when none is.
        QString gothic = QString::fromUtf8("ＭＳ Ｐゴシック");
        for (const char* family : {"ＭＳ Ｐゴシック", "IPAPGothic", "Noto Sans CJK JP"}) {
            if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
                gothic = QString::fromUtf8(family);
                break;
            }
        }
        for (const char* name : {"frmValue", "frmPeriod"}) {
            QWidget* w = window(QString::fromLatin1(name));
            QCOMPARE(w->font().families().first(), gothic);
            QCOMPARE(w->font().pointSize(), 9);
            QVERIFY(w->font().bold());
            for (QWidget* child : w->findChildren<QWidget*>()) QVERIFY(child->font().bold());
        }
        QWidget* m = window("frmForm1");
        QVERIFY(!m->font().bold());
        QVERIFY(GuiSession::find(m, "fraCat")->font().bold());
        QVERIFY(
            !GuiSession::find(m, "optEqu")->font().bold());  // the window's font, not the frame's
        QVERIFY(GuiSession::find(m, "cmdOK")->font().bold());
        QVERIFY(!GuiSession::find(window("frmHelp2"), "txtForm")->font().bold());
    }

    void modeButtonsLieOverTheFrameCaptions()
    {
        QWidget* m = window("frmForm1");
        for (auto [button, frame] :
             {std::pair{"optValue", "fraValue"}, std::pair{"optPeriod", "fraPeriod"}}) {
            QWidget* b = GuiSession::find(m, button);
            QWidget* f = GuiSession::find(m, frame);
            QCOMPARE(b->parentWidget(), f->parentWidget());
            QVERIFY(f->geometry().contains(b->geometry().topLeft()));
            QVERIFY(b->parentWidget()->children().indexOf(b) >
                    b->parentWidget()->children().indexOf(f));  // in front
            QVERIFY(qobject_cast<QGroupBox*>(f)->title().startsWith(QStringLiteral("　　")));
        }
        QCOMPARE(GuiSession::find(m, "picConcept")->geometry(), TwipsRect(120, 240, 3585, 5310));
    }

    // A fault in a table or in a window's handles must not reach a user as a
    // null pointer: it ends the program at once, in every build, naming the
    // control.
    void aWrongNameEndsTheProgram_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("handle of a missing name") << 0 << "frmTest has no control txtQ";
        QTest::newRow("handle of another kind")
            << 1 << "frmTest: lblP is a QLabel, not a QLineEdit";
        QTest::newRow("container after its contents") << 2 << "frmTest has no control fraLater";
        QTest::newRow("two controls of one name") << 3 << "frmTest has two controls named txtP";
        QTest::newRow("picture box without a picture")
            << 4 << "no picture for the picture box picNone";
        QTest::newRow("label buddy missing") << 5 << "frmTest has no control txtGone";
    }
    void aWrongNameEndsTheProgram()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QWidget window;
        window.setObjectName(QStringLiteral("frmTest"));
        const ControlRow good[] = {
            {"lblP", Kind::Label, "P", nullptr, 0, 0, 300, 300, -1, kPlain, "txtP"},
            {"txtP", Kind::Edit, nullptr, nullptr, 0, 300, 300, 300, 0, kPlain},
        };
        const Controls controls = BuildControls(&window, good);
        // The right name and kind give the control itself.
        QCOMPARE(controls.Get<QLineEdit>("txtP"), window.findChild<QLineEdit*>("txtP"));
        QCOMPARE(controls.Get<QWidget>("lblP"), window.findChild<QLabel*>("lblP"));

        const std::function<void()> faults[] = {
            [&] { controls.Get<QLineEdit>("txtQ"); },
            [&] { controls.Get<QLineEdit>("lblP"); },
            [&] {
                const ControlRow rows[] = {
                    {"optA", Kind::Option, "A", "fraLater", 0, 0, 300, 300, 0, kPlain},
                    {"fraLater", Kind::Frame, "F", nullptr, 0, 0, 900, 900, -1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                const ControlRow rows[] = {
                    {"txtP", Kind::Edit, nullptr, nullptr, 0, 0, 300, 300, 0, kPlain},
                    {"txtP", Kind::Edit, nullptr, nullptr, 0, 300, 300, 300, 1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                const ControlRow rows[] = {
                    {"picNone", Kind::Picture, nullptr, nullptr, 0, 0, 300, 300, -1, kPlain},
                };
                BuildControls(&window, rows);
            },
            [&] {
                const ControlRow rows[] = {
                    {"lblP", Kind::Label, "P", nullptr, 0, 0, 300, 300, -1, kPlain, "txtGone"},
                };
                BuildControls(&window, rows);
            },
        };

#ifdef _WIN32
        // No fork: the fault runs in a second start of this test program, for this row
        // only, whose standard error comes back here.
        if (qEnvironmentVariableIsSet("ORVANTA_FAULT_CHILD")) {
            std::signal(SIGABRT, SIG_DFL);
            qInstallMessageHandler(nullptr);
            faults[fault]();
            std::_Exit(0);  // survived the fault
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANTA_FAULT_CHILD"), QStringLiteral("1"));
        // qFatal writes to the debugger channel on Windows unless told otherwise.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("aWrongNameEndsTheProgram:") +
                     QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardError();
        // Qt's fatal message ends a Windows program as a fail-fast crash
        // (STATUS_FAIL_FAST_EXCEPTION).
        QVERIFY2(child.exitStatus() == QProcess::CrashExit &&
                     static_cast<unsigned>(child.exitCode()) == 0xC0000602u,
                 qPrintable(QStringLiteral("exit code %1, %2")
                                .arg(static_cast<unsigned>(child.exitCode()), 0, 16)
                                .arg(QString::fromUtf8(output))));
        QVERIFY2(QString::fromUtf8(output).contains(message), output.constData());
#else
        // The fault runs in a child process, whose standard error comes back here.
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Qt Test's own crash and message handlers would report the abort.
            std::signal(SIGABRT, SIG_DFL);
            qInstallMessageHandler(nullptr);
            dup2(pipe[1], STDERR_FILENO);
            ::close(pipe[0]);
            faults[fault]();
            _exit(0);  // survived the fault
        }
        ::close(pipe[1]);
        QByteArray output;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
        ::close(pipe[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, output.constData());
        QVERIFY2(QString::fromUtf8(output).contains(message), output.constData());
#endif
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
