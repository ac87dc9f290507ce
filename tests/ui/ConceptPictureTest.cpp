// The main window shows the concept diagram's drawing pixel for pixel at every
// scale, the copies it keeps of earlier paints included.
#include <QtTest>

#include <cmath>
#include <memory>

#include "GuiSession.h"
#include "ui/kit/ConceptPicture.h"
#include "ui/kit/Pictures.h"
#include "ui/windows/frmForm1.h"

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
    // One window painted at a run of scales, each paint after the others: a copy kept from
    // an earlier paint is only ever shown at its own scale.
    void everyPaintIsTheDrawingOfItsScale()
    {
        GuiSession s;
        auto* box = GuiSession::find(s.app->MainWindow(), "picConcept");
        QVERIFY(box);
        PictureBox drawing(&PaintConceptDiagram, kConceptPictureSize);
        drawing.resize(box->size());
        for (qreal scale : {1.0, 1.0, 2.0, 1.5, 1.0, 3.0, 2.0}) {
            const QImage shown = RenderAt(*box, scale);
            const QImage drawn = RenderAt(drawing, scale);
            QVERIFY2(shown == drawn, (QByteArray::number(scale) + "x: " +
                                      FirstDifference(shown, drawn)).constData());
        }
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
