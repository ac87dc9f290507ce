// The concept diagram that the build renders at 1x and 2x is the diagram the
// drawing code paints, pixel for pixel, and the main window shows the same
// pixels at every scale.
#include <QtTest>

#include <cmath>
#include <memory>

#include "GuiSession.h"
#include "ui/ConceptPicture.h"
#include "ui/Pictures.h"
#include "ui/frmForm1.h"

using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// The widget as a screen of this device pixel ratio shows it.
QImage RenderAt(QWidget& widget, qreal scale)
{
    const QSize size(int(std::ceil(widget.width() * scale)),
                     int(std::ceil(widget.height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::red);
    widget.render(&image);
    return image;
}

// Where two images first differ, for the failure message.
QByteArray FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return "different sizes";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return QStringLiteral("device pixel (%1, %2): #%3, drawn #%4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .toLatin1();
            }
        }
    }
    return "same";
}

}  // namespace

class ConceptPictureTest : public QObject {
    Q_OBJECT

private slots:
    void prerenderedIsTheDrawing_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    void prerenderedIsTheDrawing()
    {
        QFETCH(int, scale);
        const QImage built = PrerenderedConcept(scale);
#ifndef ORVANTA_CONCEPT_PIXELS
        QVERIFY(built.isNull());
        QSKIP("a cross build cannot run the renderer; it draws the diagram at every scale");
#endif
        QVERIFY2(!built.isNull(), "no rendering from the build");
        QCOMPARE(built.size(), kConceptPictureSize * scale);
        const QImage drawn = RenderConceptDiagram(scale);
        QVERIFY2(built == drawn, FirstDifference(built, drawn).constData());
    }

    void noRenderingForOtherScales()
    {
        for (qreal scale : {0.5, 1.25, 1.5, 3.0}) QVERIFY(PrerenderedConcept(scale).isNull());
    }

    // The main window's box against a box that always draws.
    void mainWindowShowsTheDrawing_data()
    {
        QTest::addColumn<qreal>("scale");
        for (qreal scale : {1.0, 1.25, 1.5, 2.0}) QTest::addRow("%g", scale) << scale;
    }
    void mainWindowShowsTheDrawing()
    {
        QFETCH(qreal, scale);
        GuiSession s;
        auto* box = GuiSession::find(s.app->MainWindow(), "picConcept");
        QVERIFY(box);
        PictureBox drawing(&PaintConceptDiagram, kConceptPictureSize);
        drawing.resize(box->size());
        const QImage shown = RenderAt(*box, scale);
        const QImage drawn = RenderAt(drawing, scale);
        QVERIFY2(shown == drawn, FirstDifference(shown, drawn).constData());
    }
};

QTEST_MAIN(ConceptPictureTest)
#include "ConceptPictureTest.moc"
