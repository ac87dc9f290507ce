// The windows at the common display scale factors: their proportions, and the
// pictures drawn for the screen rather than enlarged.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

#include "GuiTest.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

// Whether some 2 x 2 block of device pixels, aligned to the logical pixel grid,
// is not one colour: a picture enlarged from its own size has none.
bool HasDetailFinerThanALogicalPixel(const QImage& image, const QRect& deviceArea)
{
    for (int y = deviceArea.top(); y + 1 <= deviceArea.bottom(); y += 2) {
        for (int x = deviceArea.left(); x + 1 <= deviceArea.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
                image.pixel(x + 1, y + 1) != c) {
                return true;
            }
        }
    }
    return false;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kCyan = qRgb(0, 255, 255);

}  // namespace

class HighDpiTest : public test::GuiTest {
    Q_OBJECT

private:
    std::map<QString, std::unique_ptr<QTemporaryDir>> m_shots;  // by scale factor

    // The windows as the screenshot program renders them with QT_SCALE_FACTOR
    // set, in a process of its own: the factor is fixed when a process starts.
    QString screenshots(const QString& factor)
    {
        auto& dir = m_shots[factor];
        if (dir) return dir->path();
        dir = std::make_unique<QTemporaryDir>();
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(ORVANTA_SCREENSHOTS), {dir->path()});
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            qWarning("%s", tool.readAll().constData());
            dir.reset();
            return QString();
        }
        return dir->path();
    }

private slots:
    void windowsKeepTheirProportions_data()
    {
        QTest::addColumn<QString>("factor");
        for (const char* factor : {"1", "1.25", "1.5", "2"})
            QTest::newRow(factor) << QString::fromLatin1(factor);
    }
    void windowsKeepTheirProportions()
    {
        QFETCH(QString, factor);
        const qreal f = factor.toDouble();
        const QString dir = screenshots(factor);
        QVERIFY2(!dir.isEmpty(), "the screenshot program failed");
        for (Win window :
             {Win::Main, Win::Value, Win::Period, Win::Rate, Win::Help, Win::Help2, Win::About}) {
            const char* name = test::NameOf(window);
            QWidget* w = ask(window);
            const QImage shot(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
            QVERIFY2(!shot.isNull(), name);
            // Image size over the factor is the window's logical size.
            QVERIFY2(qAbs(shot.width() / f - w->width()) < 1 &&
                         qAbs(shot.height() / f - w->height()) < 1,
                     qPrintable(QStringLiteral("%1: %2x%3 at %4 for %5x%6")
                                    .arg(name)
                                    .arg(shot.width())
                                    .arg(shot.height())
                                    .arg(factor)
                                    .arg(w->width())
                                    .arg(w->height())));
            s = std::make_unique<GuiSession>();
        }
        // The diagram scales with the window: sample the centres of picture pixels.
        auto* box = GuiSession::find<QFrame>(main(), "picConcept");
        const QPointF origin = box->mapTo(main(), box->contentsRect().topLeft());
        const QImage shot(QDir(dir).filePath("frmForm1.png"));
        const auto at = [&](qreal x, qreal y) {
            const QPointF device = (origin + QPointF(x + 0.5, y + 0.5)) * f;
            return shot.pixel(int(device.x()), int(device.y()));
        };
        // Between whole device pixels a one-pixel outline is smoothed, but stays dark.
        const auto dark = [](QRgb c) { return qGray(c) < 128; };
        QCOMPARE(at(10, 10), kWhite);  // ground
        QVERIFY(dark(at(87, 34)));     // left outline of the 年価 face
        QCOMPARE(at(100, 34), kCyan);  // its face
        QVERIFY(dark(at(141, 34)));    // right outline
        QCOMPARE(at(150, 34), kWhite);
    }

    // At 200 % the diagram is drawn for the screen, not enlarged: its outlines
    // meet the fill with at most one device pixel of smoothing, and text has
    // detail finer than a logical pixel.
    void theDiagramIsSharpAtTwice()
    {
        const QString dir = screenshots(QStringLiteral("2"));
        QVERIFY(!dir.isEmpty());
        const QImage shot(QDir(dir).filePath("frmForm1.png"));
        auto* box = GuiSession::find<QFrame>(main(), "picConcept");
        const QPoint origin = box->mapTo(main(), box->contentsRect().topLeft()) * 2;
        // Across the top of the 年価 face, from the white ground through its
        // outline into the cyan.
        const int y = origin.y() + 2 * 34;
        int firstBlack = -1, lastBlack = -1, firstCyan = -1, lastWhite = -1;
        for (int x = origin.x() + 2 * 80; x < origin.x() + 2 * 100; ++x) {
            const QRgb c = shot.pixel(x, y);
            if (c == kWhite && firstBlack < 0) lastWhite = x;
            if (c == kBlack && firstCyan < 0) {
                if (firstBlack < 0) firstBlack = x;
                lastBlack = x;
            }
            if (c == kCyan && firstCyan < 0 && firstBlack >= 0) firstCyan = x;
        }
        QVERIFY2(lastWhite >= 0 && firstBlack >= 0 && firstCyan >= 0,
                 "no white, black and cyan on the line");
        QVERIFY2(lastBlack - firstBlack + 1 >= 2, "the outline is thinner than at 100 %");
        QVERIFY2(firstBlack - lastWhite - 1 <= 1, "a blurred band between ground and outline");
        QVERIFY2(firstCyan - lastBlack - 1 <= 1, "a blurred band between outline and fill");
        // The label 年価 in the face.
        const QRect label(origin + QPoint(2 * 88, 2 * 36), QSize(2 * 53, 2 * 24));
        QVERIFY(HasDetailFinerThanALogicalPixel(shot, label));
    }

    void iconsAreDrawnForTheScale()
    {
        for (QWidget* w : {ask(Win::Main), ask(Win::Value), ask(Win::Period), ask(Win::Rate)}) {
            const QPixmap icon = w->windowIcon().pixmap(QSize(32, 32), 2.0);
            QVERIFY2(icon.size() == QSize(64, 64), qPrintable(w->objectName()));
            QVERIFY2(HasDetailFinerThanALogicalPixel(icon.toImage(), QRect(0, 0, 64, 64)),
                     qPrintable(w->objectName()));
        }
        // The About window's picture, rendered as the window paints it at 200 %.
        QWidget* picture = GuiSession::find(ask(Win::About), "picIcon");
        QImage image(picture->size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        picture->render(&image);
        const QRect inside = qobject_cast<QFrame*>(picture)->contentsRect();
        QVERIFY(
            HasDetailFinerThanALogicalPixel(image, QRect(inside.topLeft() * 2, inside.size() * 2)));
    }
};

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
