// The main window's menu bar: what it offers, every command reached by the
// keyboard alone, and each command doing what its button does.
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include "GuiTest.h"
#include "ui/kit/Window.h"

using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// The visible top-level windows by name, popups left out.
QStringList ShownWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() != Qt::Popup) names << w->objectName();
    }
    names.sort();
    return names;
}

QString Entries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries.join(QStringLiteral(" | "));
}

}  // namespace

class MenuBarTest : public test::GuiTest {
    Q_OBJECT

    Window* mainWindow() const { return qobject_cast<Window*>(main()); }

    // The main window in front with the keyboard, as the window system gives it.
    bool activate()
    {
        main()->activateWindow();
        return QTest::qWaitForWindowActive(main());
    }

    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

private slots:

    void theBarOffersTheWindowsMenus()
    {
        QMenuBar* bar = mainWindow()->MenuBar();
        QVERIFY(bar);
        QVERIFY(!bar->isNativeMenuBar());
        QVERIFY(bar->isVisible());
        QStringList menus;
        for (const QAction* action : bar->actions()) {
            menus << action->text() + QStringLiteral(": ") + Entries(action->menu());
        }
        QCOMPARE(menus, (QStringList{
                            QStringLiteral("計算(&C): 利率を求める(&R)... | キャッシュフロー(&F)... | - | 終了(&X)"),
                            QStringLiteral("ヘルプ(&H): ヘルプ(&H) | バージョン情報(&A)..."),
                        }));
        QCOMPARE(bar->findChild<QMenu*>("mnuCalc")->title(), QStringLiteral("計算(&C)"));
        QCOMPARE(bar->findChild<QMenu*>("mnuHelp")->title(), QStringLiteral("ヘルプ(&H)"));
        // The bar's own captions fit the fixed height of a window system's bar.
        QVERIFY2(
            bar->sizeHint().height() <= bar->height(),
            qPrintable(QStringLiteral("%1 > %2").arg(bar->sizeHint().height()).arg(bar->height())));
        // The bar takes no place in the Tab order of the controls below it.
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    // Alt and a menu's access key open the menu; the command's access key runs it.
    void everyCommandByTheKeyboardAlone_data()
    {
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("commandKey");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("shown");  // the windows open afterwards
        QTest::newRow("Alt+C R: rate")
            << int(Qt::Key_C) << "mnuCalc" << int(Qt::Key_R) << "mnuCalcRate"
            << QStringList{"frmForm1", "frmRate"};
        QTest::newRow("Alt+C F: cash flow")
            << int(Qt::Key_C) << "mnuCalc" << int(Qt::Key_F) << "mnuCalcCashFlow"
            << QStringList{"frmCashFlow", "frmForm1"};
        QTest::newRow("Alt+C X: end")
            << int(Qt::Key_C) << "mnuCalc" << int(Qt::Key_X) << "mnuCalcEnd" << QStringList{};
        QTest::newRow("Alt+H H: general help")
            << int(Qt::Key_H) << "mnuHelp" << int(Qt::Key_H) << "mnuHelpHelp"
            << QStringList{"frmForm1", "frmHelp"};
        QTest::newRow("Alt+H A: about") << int(Qt::Key_H) << "mnuHelp" << int(Qt::Key_A)
                                        << "mnuHelpAbout" << QStringList{"frmAbout", "frmForm1"};
    }
    void everyCommandByTheKeyboardAlone()
    {
        QFETCH(int, menuKey);
        QFETCH(QString, menu);
        QFETCH(int, commandKey);
        QFETCH(QString, command);
        QFETCH(QStringList, shown);
        QVERIFY(activate());
        QAction* action = mainWindow()->MenuCommand(qPrintable(command));
        QSignalSpy triggered(action, &QAction::triggered);
        QSignalSpy ended(s->app.get(), &App::Ended);
        QTest::keyClick(main(), Qt::Key(menuKey), Qt::AltModifier);
        QMenu* popup = openMenu();
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), menu);
        QTest::keyClick(popup, Qt::Key(commandKey));
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!openMenu());
        GuiSession::settle();
        QCOMPARE(ShownWindows(), shown);
        QCOMPARE(ended.count(), shown.isEmpty() ? 1 : 0);
    }

    // The Windows way without access keys: Alt alone enters the bar, the arrow
    // keys move along it and into a menu, Enter runs the command, Esc leaves.
    void altAloneEntersTheBar()
    {
        QVERIFY(activate());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(main(), Qt::Key_Alt);
        QMenuBar* bar = mainWindow()->MenuBar();
        QVERIFY(bar->activeAction());
        QCOMPARE(bar->activeAction()->menu()->objectName(), QStringLiteral("mnuCalc"));
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction()->menu()->objectName(), QStringLiteral("mnuHelp"));
        QTest::keyClick(bar, Qt::Key_Down);
        QMenu* popup = openMenu();
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("mnuHelp"));
        QTest::keyClick(popup, Qt::Key_Down);
        QCOMPARE(popup->activeAction()->objectName(), QStringLiteral("mnuHelpAbout"));
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(ShownWindows(), (QStringList{"frmAbout", "frmForm1"}));
        // Back in the main window, Esc leaves the bar for the control it came from.
        QVERIFY(activate());
        QTest::keyClick(main(), Qt::Key_Alt);
        QVERIFY(bar->activeAction());
        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(!bar->activeAction());
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    // The menu commands and the buttons ask for the same: a test that pressed
    // only one of them would pass a command wired to the wrong request.
    void commandsDoWhatTheButtonsDo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button");
        QTest::newRow("general help") << "mnuHelpHelp"
                                      << "cmdHelp";
        QTest::newRow("about") << "mnuHelpAbout"
                               << "cmdVersion";
        QTest::newRow("end, a calculation window open") << "mnuCalcEnd"
                                                        << "cmdEnd";
    }
    void commandsDoWhatTheButtonsDo()
    {
        QFETCH(QString, command);
        QFETCH(QString, button);
        GuiSession::click(main(), "cmdOK");  // a calculation window open beside
        mainWindow()->MenuCommand(qPrintable(command))->trigger();
        GuiSession::settle();
        const QStringList byMenu = ShownWindows();
        GuiSession::finish(s);
        s = std::make_unique<GuiSession>();
        GuiSession::click(main(), "cmdOK");
        GuiSession::click(main(), qPrintable(button));
        GuiSession::settle();
        QCOMPARE(byMenu, ShownWindows());
    }

    // A screen reader reads the bar, its menus and their commands by caption.
    void theMenuReadsByItsCaptions()
    {
        QAccessibleInterface* bar = orvanta::ui::test::Accessible(mainWindow()->MenuBar());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::MenuBar);
        // Each name reads as the caption without its access key's marker.
        QStringList names;
        for (int k = 0; k < bar->childCount(); ++k) {
            QAccessibleInterface* item = bar->child(k);
            QCOMPARE(item->role(), QAccessible::MenuItem);
            names << item->text(QAccessible::Name) + QStringLiteral(":");
            QAccessibleInterface* menu = item->childCount() ? item->child(0) : nullptr;
            QVERIFY(menu);
            QCOMPARE(menu->role(), QAccessible::PopupMenu);
            for (int c = 0; c < menu->childCount(); ++c) {
                QAccessibleInterface* entry = menu->child(c);
                names << (entry->role() == QAccessible::Separator ? QStringLiteral("-")
                                                                  : entry->text(QAccessible::Name));
            }
        }
        QCOMPARE(names, (QStringList{"計算(C):", "利率を求める(R)...", "キャッシュフロー(F)...", "-", "終了(X)",
                                     "ヘルプ(H):", "ヘルプ(H)", "バージョン情報(A)..."}));
    }
};

QTEST_MAIN(MenuBarTest)
#include "MenuBarTest.moc"
