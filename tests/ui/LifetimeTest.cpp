// Every window, and the whole program, opened and closed many times: nothing
// that a closed window owned may stay behind.
#include <QLocale>
#include <QWindow>

#include <algorithm>
#include <functional>

#include "GuiTest.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

constexpr int kCycles = 1000;

int Descendants(const QObject* object)
{
    int count = 0;
    for (const QObject* child : object->children()) count += 1 + Descendants(child);
    return count;
}

// What the program has alive at one moment, as far as Qt can count it.
struct Census {
    int topLevels = 0;
    int windows = 0;      // platform windows
    int appChildren = 0;  // QObjects children of the application
    int objects = 0;      // QObjects under every top-level window, the windows included
    bool operator==(const Census&) const = default;
};

Census Take(const QObject* app)
{
    // What the event loop would do between two clicks: window-system events
    // and painting, then the deferred deletes of closed windows.
    QCoreApplication::processEvents();
    GuiSession::settle();
    Census c;
    const QWidgetList tops = QApplication::topLevelWidgets();
    c.topLevels = int(tops.size());
    c.windows = int(QGuiApplication::allWindows().size());
    c.appChildren = int(qApp->children().size());
    for (const QWidget* w : tops) c.objects += 1 + Descendants(w);
    if (app) c.objects += Descendants(app);
    return c;
}

QString Describe(const Census& c)
{
    return QStringLiteral("%1 top-level widgets, %2 windows, %3 children of qApp, %4 objects")
        .arg(c.topLevels)
        .arg(c.windows)
        .arg(c.appChildren)
        .arg(c.objects);
}

}  // namespace

class LifetimeTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { test::DefaultToOffscreen(); }

private:
    // Runs `cycle` once to warm up, then kCycles times; after each the census
    // must be what it was after the warm-up.
    void repeat(const std::function<void(int)>& cycle, const std::function<const QObject*()>& app)
    {
        cycle(0);
        if (QTest::currentTestFailed()) return;
        const Census start = Take(app());
        for (int k = 1; k <= kCycles; ++k) {
            cycle(k);
            if (QTest::currentTestFailed()) return;
            const Census now = Take(app());
            QVERIFY2(now == start, qPrintable(QStringLiteral("after cycle %1: %2, at the start: %3")
                                                  .arg(k)
                                                  .arg(Describe(now), Describe(start))));
        }
    }

private slots:
    void initTestCase() { test::InstallRaiseWarningFilter(); }
    void cleanupTestCase() { test::RemoveRaiseWarningFilter(); }

    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().count(), 0); }

    // Each window opened through its button and closed, by turns, through its
    // own close button and through the window frame.
    void aWindowOpenedAndClosed_data()
    {
        QTest::addColumn<Win>("window");
        for (Win w : {Win::Value, Win::Period, Win::Rate, Win::Help, Win::Help2, Win::About})
            QTest::newRow(test::NameOf(w)) << w;
    }
    void aWindowOpenedAndClosed()
    {
        QFETCH(Win, window);
        GuiSession s;
        const auto cycle = [&](int k) {
            QWidget* w = test::Ask(s, window);
            QVERIFY(w && w->isVisible());
            if (k % 2) {
                w->close();
            } else {
                GuiSession::click(w, window == Win::About ? "cmdOK" : "cmdClose");
            }
            GuiSession::settle();
            QCOMPARE(test::Existing(s, window), nullptr);
        };
        repeat(cycle, [&] { return s.app.get(); });
        if (QTest::currentTestFailed()) return;
        QCOMPARE(s.messages.shown.size(), std::size_t{0});
    }

    // A whole run of the program: started, every window opened, a calculation
    // in each mode, then ended by 終了 or by dropping the App with its windows open.
    void aWholeProgramStartedAndEnded()
    {
        const auto cycle = [](int k) {
            GuiSession s;
            QWidget* main = s.app->MainWindow();
            GuiSession::click(main, "cmdOK");
            GuiSession::click(s.app->ExistingValueWindow(), "cmdCalc");
            GuiSession::click(s.app->ExistingValueWindow(), "cmdHelp");
            GuiSession::click(main, "optPeriod");
            GuiSession::click(main, "cmdOK");
            GuiSession::click(s.app->ExistingPeriodWindow(), "cmdCalc");
            GuiSession::click(main, "cmdHelp");
            GuiSession::click(main, "cmdVersion");
            // The six windows; the main window's menus are popups of its own.
            const QWidgetList tops = QApplication::topLevelWidgets();
            QCOMPARE(std::count_if(tops.begin(), tops.end(),
                                   [](const QWidget* w) { return w->windowType() != Qt::Popup; }),
                     6);
            QCOMPARE(s.messages.shown.size(), std::size_t{0});
            if (k % 2) {
                GuiSession::click(main, "cmdEnd");
                GuiSession::settle();
                QCOMPARE(QApplication::topLevelWidgets().count(), 0);
            }
        };
        repeat(cycle, []() -> const QObject* { return nullptr; });
        QCOMPARE(QGuiApplication::allWindows().count(), 0);
    }
};

QTEST_MAIN(LifetimeTest)
#include "LifetimeTest.moc"
