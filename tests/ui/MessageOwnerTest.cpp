// Every message box belongs to the window whose action it answers: centred
// over it, without a taskbar entry of its own, and still modal to the whole
// program.
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>

#include "GuiTest.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

// What a real box looked like while it was open.
struct SeenBox {
    bool seen = false;
    QWidget* parent = nullptr;
    Qt::WindowType type = Qt::Widget;
    Qt::WindowModality modality = Qt::NonModal;
    bool transientForOwner = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool okIsDefault = false;
    QPoint centre;
};

// Looks at the box once it is open, then closes it, so that no test waits on it.
void InspectNextBox(SeenBox& seen, QWidget* owner)
{
    QTimer::singleShot(0, [&seen, owner] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.seen = true;
        seen.parent = box->parentWidget();
        seen.type = box->windowType();
        seen.modality = box->windowModality();
        seen.transientForOwner = owner && box->windowHandle() &&
                                 box->windowHandle()->transientParent() == owner->windowHandle();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        seen.centre = box->frameGeometry().center();
        box->done(0);
    });
}

}  // namespace

class MessageOwnerTest : public test::GuiTest {
    Q_OBJECT

private slots:
    // Each kind of box, as the user meets it, comes with its window; title,
    // icon and text are those the box had before it had an owner.
    void eachBoxNamesItsWindow_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QStringList>("steps");  // "field=text" types, a name clicks
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        const int error = int(Messages::Icon::Critical);
        const QString kError = QStringLiteral("Error");
        const QString noValue = QStringLiteral("計算できません。入力値を確認してください。");
        QTest::newRow("value: a refused field") << Win::Value << QStringList{"txtP=abc", "cmdCalc"}
                                                << "現価が不正です。" << error << kError;
        QTest::newRow("value: no value") << Win::Value << QStringList{"txtP=7", "txtn=0", "cmdCalc"}
                                         << noValue << error << kError;
        QTest::newRow("payback: a refused field")
            << Win::Period << QStringList{"txtC=-1", "cmdCalc"} << "投資が不正です。" << error
            << kError;
        QTest::newRow("payback: no value")
            << Win::Period << QStringList{"txtR=0.05", "cmdCalc"} << noValue << error << kError;
        QTest::newRow("rate: a refused field")
            << Win::Rate << QStringList{"optPS", "txtP=1,0", "cmdCalc"} << "現価が不正です。"
            << error << kError;
        QTest::newRow("rate: no single rate")
            << Win::Rate << QStringList{"optPS", "txtP=5", "txtS=5", "txtn=0", "cmdCalc"}
            << "利率が一つに定まりません。\nどの利率でも成り立ちます。" << error << kError;
        QTest::newRow("rate: no rate")
            << Win::Rate << QStringList{"optPS", "txtP=5", "txtS=6", "txtn=0", "cmdCalc"} << noValue
            << error << kError;
        QTest::newRow("about: no system information")
            << Win::About << QStringList{"cmdSysInfo"} << "現時点ではｼｽﾃﾑ情報を使用できません"
            << int(Messages::Icon::None) << QString();
        QTest::newRow("general help: the editor does not start")
            << Win::Help << QStringList{"cmdReadMe"}
            << "ヘルプ文書 orvanta.txt を開けませんでした。" << int(Messages::Icon::Warning)
            << QString();
    }
    void eachBoxNamesItsWindow()
    {
        QFETCH(Win, window);
        QFETCH(QStringList, steps);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        // A readme that is there, and an editor that cannot be started.
        QTemporaryFile readme;
        QVERIFY(readme.open());
        s->app->SetDocuments({readme.fileName(), QString()});
        s->launcher.succeed = false;

        QWidget* w = ask(window);
        QVERIFY(w);
        for (const QString& step : steps) {
            const QStringList typed = step.split('=');
            if (typed.size() == 2)
                GuiSession::type(w, qPrintable(typed[0]), typed[1]);
            else
                GuiSession::click(w, qPrintable(step));
        }
        QCOMPARE(s->messages.texts(), QStringList{text});
        const test::RecordedMessage& shown = s->messages.shown[0];
        QVERIFY(shown.hadWindow);
        QCOMPARE(shown.window.data(), w);
        QCOMPARE(int(shown.icon), icon);
        QCOMPARE(shown.title, title);
        s->messages.shown.clear();
    }

    // The real box: a child dialog of its window, transient for it (which
    // keeps it off the taskbar and over that window), centred on it, modal to
    // the program, with its title, icon, text and one default OK.
    void theRealBoxIsOwnedAndCentred()
    {
        SeenBox seen;
        QWidget* w = ask(Win::Value);
        QVERIFY(w);
        // Away from the screen's centre, where a box without an owner goes,
        // and from its edges, which would push the box aside.
        const QRect screen = w->screen()->availableGeometry();
        w->move(screen.topLeft() + QPoint(screen.width(), screen.height()) / 3 -
                w->rect().center());
        s->messages.onShow = [&] {
            const test::RecordedMessage shown = s->messages.shown.back();
            InspectNextBox(seen, shown.window);
            MessageBoxes().Show(shown.window, shown.icon, shown.title, shown.text);
        };
        GuiSession::type(w, "txtP", QStringLiteral("abc"));
        GuiSession::click(w, "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{QStringLiteral("現価が不正です。")});
        s->messages.shown.clear();
        QVERIFY(seen.seen);
        QCOMPARE(seen.parent, w);
        QCOMPARE(seen.type, Qt::Dialog);
        QVERIFY(seen.transientForOwner);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QCOMPARE(seen.text, QStringLiteral("現価が不正です。"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(seen.okIsDefault);
        const QPoint off = seen.centre - w->frameGeometry().center();
        QVERIFY2(
            off.manhattanLength() <= 4,
            qPrintable(QStringLiteral("%1,%2 from the window's centre").arg(off.x()).arg(off.y())));
    }

    // A window that goes while its box is open takes the box with it, and the
    // call returns as if the box had been closed.
    void aBoxOutlivesNoWindow()
    {
        auto* owner = new QWidget;
        owner->show();
        QPointer<QWidget> guard(owner);
        bool open = false;
        QPointer<QWidget> box;
        QTimer::singleShot(0, [&] {
            box = QApplication::activeModalWidget();
            open = box != nullptr;
            delete owner;
            // A box left open would keep the test waiting; it fails instead.
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->done(0);
            });
        });
        MessageBoxes().Show(owner, Messages::Icon::Warning, QString(), QStringLiteral("x"));
        QVERIFY(open);
        QVERIFY(!guard);
        QVERIFY(box.isNull());
    }
};

QTEST_MAIN(MessageOwnerTest)
#include "MessageOwnerTest.moc"
