// How the windows behave on a desktop: a window asked for again comes back
// from minimized, to the front and active; the focus a window opens with and
// the text it selects; the close box of the main window. It runs on the
// offscreen platform, and once more under X with a window manager, where
// minimizing, activating and closing go through the window manager and the
// checks that need one run too.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "GuiTest.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

bool UnderX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// One property of an X window as xprop prints it; empty when it is not set.
QString XProperty(const QString& window, const char* property)
{
    QProcess xprop;
    QStringList args{QStringLiteral("-notype")};
    if (window.isEmpty()) {
        args << QStringLiteral("-root");
    } else {
        args << QStringLiteral("-id") << window;
    }
    xprop.start(QStringLiteral("xprop"), args << QLatin1String(property));
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) return QString();
    // "NAME = value", or "NAME:" and indented lines for a structure.
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    if (out.contains(QStringLiteral("not found")) || out.contains(QStringLiteral("no such atom")))
        return QString();
    const qsizetype at = out.indexOf(QRegularExpression(QStringLiteral("[=:]")));
    return at < 0 ? QString() : out.mid(at + 1).simplified();
}

QString XId(QWidget* window) { return QString::number(window->winId()); }

// The window ids that a property holds, in decimal.
QStringList WindowIds(const QString& property)
{
    QStringList ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& m : hex.globalMatch(property))
        ids << QString::number(m.captured().toULong(nullptr, 16));
    return ids;
}

// The windows as the window manager stacks them, the top one last.
QStringList Stacking() { return WindowIds(XProperty(QString(), "_NET_CLIENT_LIST_STACKING")); }

QString ActiveWindow() { return WindowIds(XProperty(QString(), "_NET_ACTIVE_WINDOW")).value(0); }

}  // namespace

class DesktopTest : public test::GuiTest {
    Q_OBJECT

private:
    void sessionStarted() override { QVERIFY(QTest::qWaitForWindowExposed(main())); }

    static bool waitActive(QWidget* window)
    {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000);
    }

private slots:
    void initTestCase() { test::InstallRaiseWarningFilter(); }
    void cleanupTestCase() { test::RemoveRaiseWarningFilter(); }

    // Minimized, then asked for again by the button that showed it.
    void aWindowAskedForAgainComesBack_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<bool>("maximized");  // before it was minimized
        QTest::newRow("value conversion by OK") << Win::Value << false;
        QTest::newRow("value conversion, maximized") << Win::Value << true;
        QTest::newRow("payback period by OK") << Win::Period << false;
        QTest::newRow("general help by ヘルプ") << Win::Help << false;
        QTest::newRow("context help by ヘルプ") << Win::Help2 << false;
        QTest::newRow("About by バージョン") << Win::About << false;
    }
    void aWindowAskedForAgainComesBack()
    {
        QFETCH(Win, window);
        QFETCH(bool, maximized);
        QPointer<QWidget> w = ask(window);
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        // Qt takes a request as done at once; the window manager's own record
        // says when it is.
        if (maximized) {
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
            if (UnderX())
                QTRY_VERIFY_WITH_TIMEOUT(XProperty(XId(w), "_NET_WM_STATE").count("MAXIMIZED") == 2,
                                         10000);
        }
        w->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(w->isMinimized(), 10000);
        if (UnderX()) {
            QTRY_VERIFY_WITH_TIMEOUT(
                XProperty(XId(w), "WM_STATE").startsWith(QStringLiteral("window state: Iconic")),
                10000);
        }
        GuiSession::click(main(), "cmdHelp");  // another window in front meanwhile
        QTRY_VERIFY(waitActive(help1()) || window == Win::Help);

        QCOMPARE(ask(window), w.data());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isMinimized(), 10000);
        QVERIFY(w->isVisible());
        QTRY_VERIFY2_WITH_TIMEOUT(
            w->isMaximized() == maximized,
            qPrintable(UnderX() ? XProperty(XId(w), "_NET_WM_STATE") : QStringLiteral("offscreen")),
            10000);
        QVERIFY2(waitActive(w), "not the active window");
        if (UnderX()) {
            // The window manager shows it, stacks it on top and calls it active.
            QTRY_VERIFY_WITH_TIMEOUT(!XProperty(XId(w), "_NET_WM_STATE").contains("HIDDEN"), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(
                XProperty(XId(w), "WM_STATE").startsWith(QStringLiteral("window state: Normal")),
                10000);
            QTRY_COMPARE_WITH_TIMEOUT(Stacking().value(Stacking().size() - 1), XId(w), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), XId(w), 10000);
        }
    }

    // No minimize box; yet where the window manager minimizes it all the same,
    // it has a taskbar entry to come back from, as an ordinary window.
    void theAboutWindowHasATaskbarEntry()
    {
        QWidget* about = ask(Win::About);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(!(about->windowFlags() & Qt::WindowMinimizeButtonHint));
        if (!UnderX()) return;
        QTRY_VERIFY_WITH_TIMEOUT(!XProperty(XId(about), "_NET_WM_ALLOWED_ACTIONS").isEmpty(),
                                 10000);
        QCOMPARE(XProperty(XId(about), "_NET_WM_WINDOW_TYPE"),
                 QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL"));
        QCOMPARE(XProperty(XId(about), "WM_TRANSIENT_FOR"), QString());  // nobody's dialog
        QVERIFY(!XProperty(XId(about), "_NET_WM_STATE").contains("SKIP_TASKBAR"));
        // A fixed frame: neither resized nor maximized.
        const QString allowed = XProperty(XId(about), "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY2(allowed.contains("_NET_WM_ACTION_CLOSE"), qPrintable(allowed));
        QVERIFY2(!allowed.contains("_NET_WM_ACTION_RESIZE"), qPrintable(allowed));
        QVERIFY2(!allowed.contains("_NET_WM_ACTION_MAXIMIZE"), qPrintable(allowed));
    }

    // Through the window manager when there is one, as the close box does.
    void theMainWindowsCloseBoxEndsTheProgram()
    {
        QSignalSpy ended(s->app.get(), &App::Ended);
        // The trap: a value window left open after a switch to 回収期間.
        QPointer<QWidget> value = ask(Win::Value);
        ask(Win::Help2);
        ask(Win::About);
        ask(Win::Period);
        if (UnderX()) {
            QCOMPARE(QProcess::execute(QStringLiteral("wmctrl"),
                                       {QStringLiteral("-i"), QStringLiteral("-c"), XId(main())}),
                     0);
        } else {
            QVERIFY(main()->close());
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        GuiSession::settle();
        QVERIFY(!value);
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    }

    void theMainWindowOpensWithTheFocusOnTheModeButton()
    {
        QVERIFY(waitActive(main()));
        QCOMPARE(QApplication::focusWidget(), GuiSession::find(main(), "optValue"));
        // Tab goes on to the first selector of the mode, Space selects nothing new.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(value(), nullptr);
        QVERIFY(GuiSession::find<QRadioButton>(main(), "optValue")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), GuiSession::find(main(), "optEqu"));
    }

    // The field with the focus has its whole text selected, so typing
    // replaces the default rather than adding to it.
    void typingReplacesTheTextOfTheFocusedField_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("given");  // option on the main window
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("refill");  // OK again while the window is open
        QTest::newRow("現価, opened") << Win::Value << "optP"
                                      << "txtP" << false;
        QTest::newRow("年価, opened") << Win::Value << "optM"
                                      << "txtM" << false;
        QTest::newRow("終価, refilled") << Win::Value << "optS"
                                        << "txtS" << true;
        QTest::newRow("payback, opened") << Win::Period << "optPeriod"
                                         << "txtC" << false;
        QTest::newRow("payback, refilled") << Win::Period << "optPeriod"
                                           << "txtC" << true;
    }
    void typingReplacesTheTextOfTheFocusedField()
    {
        QFETCH(Win, window);
        QFETCH(QString, given);
        QFETCH(QString, field);
        QFETCH(bool, refill);
        GuiSession::click(main(), qPrintable(given));
        QWidget* w = ask(window);
        QVERIFY(w);
        auto* edit = GuiSession::find<QLineEdit>(w, qPrintable(field));
        if (refill) {
            // The user has typed there and moved on; OK refills the window.
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("9"));
            GuiSession::find(w, "cmdClear")->setFocus();
            QCOMPARE(ask(window), w);
        }
        QVERIFY(waitActive(w));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), edit->text());
        QVERIFY(!edit->text().isEmpty());
        QTest::keyClicks(edit, QStringLiteral("500"));
        QCOMPARE(edit->text(), QStringLiteral("500"));
    }

    // Another program reads what the window put on the X clipboard, line ends
    // and all: the block after Ctrl+C, or a disabled result field's text after
    // コピー(&C) in its menu.
    void theCopiedFieldsReachAnotherProgram_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("field");  // right-clicked; none for Ctrl+C
        QTest::addColumn<QString>("copied");
        QTest::newRow("value conversion, Ctrl+C")
            << Win::Value << QString()
            << QStringLiteral("現価（P）\t1\r\n年価（M/U/A）\t0.1172305\r\n終価（S）\t1.343916\r\n"
                              "利率（i）\t0.03\r\n期間（n）\t10\r\n変動率（h）\t0.02\r\n");
        // 100 becomes 200 in 10 periods at 2^(1/10) - 1; 等価 期末 payments at
        // that rate as stored repay 100.
        QTest::newRow("rate, Ctrl+C")
            << Win::Rate << QString()
            << QStringLiteral("利率\t等価・期末・現価と終価\r\n現価（P）\t100\r\n年価（M）\t14.35469\r\n"
                              "終価（S）\t200\r\n利率（i）\t0.07177346\r\n期間（n）\t10\r\n");
        QTest::newRow("rate, 利率's コピー") << Win::Rate << QStringLiteral("txti")
                                            << QStringLiteral("0.07177346");
    }
    void theCopiedFieldsReachAnotherProgram()
    {
        if (!UnderX()) QSKIP("needs the X clipboard");
        QFETCH(Win, window);
        QFETCH(QString, field);
        QFETCH(QString, copied);
        QWidget* w = ask(window);
        QVERIFY(w);
        if (window == Win::Rate) {
            GuiSession::click(w, "optPS");
            GuiSession::type(w, "txtP", QStringLiteral("100"));
            GuiSession::type(w, "txtS", QStringLiteral("200"));
            GuiSession::type(w, "txtn", QStringLiteral("10"));
        }
        GuiSession::click(w, "cmdCalc");
        if (field.isEmpty()) {
            auto* n = GuiSession::find<QLineEdit>(w, "txtn");
            n->setFocus(Qt::TabFocusReason);
            n->deselect();
            QTest::keyClick(n, Qt::Key_C, Qt::ControlModifier);
        } else {
            // A read-only result copies what the user selected in it through
            // the toolkit's menu.
            auto* f = GuiSession::find<QLineEdit>(w, qPrintable(field));
            QVERIFY(f && f->isEnabled() && f->isReadOnly());
            f->selectAll();
            QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                              f->mapTo(w, f->rect().center()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY2(menu, "no menu came up");
            QTest::keyClick(menu, Qt::Key_C);
            QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
        }
        // The program serves the request from its event loop, so it must not block.
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard")});
        if (!xclip.waitForStarted(10000)) QSKIP("xclip is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), copied);
    }

    // A real right click from the X server on a disabled result field, which
    // gets no event of its own: the window's menu copies that field.
    void aRightClickOnAResultFieldCopiesIt()
    {
        if (!UnderX()) QSKIP("needs X events");
        QWidget* w = ask(Win::Value);
        QVERIFY(w && waitActive(w));
        GuiSession::click(w, "cmdCalc");
        QWidget* field = GuiSession::find(w, "txtS");
        QVERIFY(!field->isEnabled());
        const QPoint at = field->mapTo(w, field->rect().center());
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"), XId(w),
                       QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                       QStringLiteral("3")});
        if (!xdotool.waitForStarted(10000)) QSKIP("xdotool is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.343916"));
    }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
