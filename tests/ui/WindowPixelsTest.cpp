// The generated pixels of the windows, which scripts click at and the start-up
// benchmark builds from, against the windows as this build makes them: a click
// at a control's centre must land on that control.
#include <algorithm>

#include "GuiTest.h"
#include "ui/kit/PixelRows.h"

using orvanta::pixels::Control;
using orvanta::pixels::kControls;
using orvanta::pixels::kWindows;
using orvanta::pixels::Place;

// Runs one test per window row: the data function supplies the rows, and the test opens each
// window and holds it against the generated tables. The window's geometry is compared first, then
// every control listed under its name is found, hit-tested at its centre and measured. Both tables
// are matched by window name, so the checks on the number of matches keep a wrong name from
// passing unnoticed.
class WindowPixelsTest : public orvanta::ui::test::GuiTest {
    Q_OBJECT

private slots:

    void aClickAtAControlsCentreLandsOnIt_data()
    {
        orvanta::ui::test::AddWindowRows();
        QCOMPARE(std::size(kWindows), std::size_t{7});
    }
    void aClickAtAControlsCentreLandsOnIt()
    {
        QFETCH(orvanta::ui::test::Win, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        const QString name = QString::fromLatin1(orvanta::ui::test::NameOf(window));
        // The loop below compares nothing when no name matches, so a window absent from the table
        // has to fail here.
        QVERIFY(std::any_of(std::begin(kWindows), std::end(kWindows),
                            [&](const Place& p) { return name == p.window; }));
        for (const Place& place : kWindows) {
            if (name == place.window)
                QCOMPARE(w->geometry(), QRect(place.left, place.top, place.width, place.height));
        }
        int count = 0;
        for (const Control& c : kControls) {
            if (name != c.window) continue;
            ++count;
            auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.name));
            QVERIFY2(control, c.name);
            // Relative to the window, as childAt expects; halves round down, so windowX 10 and
            // width 25 give 22.
            const QPoint centre(c.windowX + c.width / 2, c.windowY + c.height / 2);
            QWidget* hit = w->childAt(centre);
            // childAt returns the innermost child, so a part inside a compound control counts as a
            // hit; a null hit fails.
            QVERIFY2(hit == control || control->isAncestorOf(hit),
                     qPrintable(QStringLiteral("%1 at %2,%3 hits %4")
                                    .arg(QLatin1String(c.name))
                                    .arg(centre.x())
                                    .arg(centre.y())
                                    .arg(hit ? hit->objectName() : QStringLiteral("nothing"))));
            QCOMPARE(control->size(), QSize(c.width, c.height));
        }
        QVERIFY(count >= 4);
    }
};

QTEST_MAIN(WindowPixelsTest)
#include "WindowPixelsTest.moc"
