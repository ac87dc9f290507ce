// Bold captions stay bold on a scaled screen: the ink of a control's caption in
// its bold font against the same caption in the regular font, with the
// Gothic the program finds.
#include <QAbstractButton>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>

#include <algorithm>

#include "GuiTest.h"

using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

// The caption's ink: pixels at least half covered by the caption, drawn alone
// (its children left out) at the scale as a screen of that device pixel
// ratio draws it. The caption is drawn in pure red, so that frames, bevels and
// indicators, all grey, do not count.
int Ink(QWidget* control, qreal scale)
{
    const QPalette own = control->palette();
    QPalette red = own;
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        red.setColor(role, Qt::red);
    control->setPalette(red);
    QImage image(control->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    control->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    control->setPalette(own);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink += qRed(line[x]) - std::max(qGreen(line[x]), qBlue(line[x])) >= 128;
    }
    return ink;
}

struct Weights {
    int bold, regular;
};

// The control's ink in its own bold font and in that font made regular.
Weights InkOf(QWidget* control, qreal scale)
{
    const QFont bold = control->font();
    QFont regular = bold;
    regular.setBold(false);
    control->setFont(regular);
    const int plain = Ink(control, scale);
    control->setFont(bold);
    return {Ink(control, scale), plain};
}

// Every control of the window with a caption in a bold font.
QList<QWidget*> BoldCaptions(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
        if (auto* f = qobject_cast<QGroupBox*>(w)) caption = f->title();
        if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
        if (w->font().bold() && !caption.trimmed().isEmpty()) found << w;
    }
    return found;
}

Weights InkOfAll(const QList<QWidget*>& controls, qreal scale)
{
    Weights sum{0, 0};
    for (QWidget* w : controls) {
        const Weights one = InkOf(w, scale);
        sum.bold += one.bold;
        sum.regular += one.regular;
    }
    return sum;
}

}  // namespace

class BoldTextTest : public test::GuiTest {
    Q_OBJECT

private slots:

    void boldStaysBoldAtEveryScale_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<qreal>("scale");
        for (const Win window : {Win::Main, Win::Value, Win::Period, Win::Rate, Win::About}) {
            for (const qreal scale : {1.0, 1.25, 1.5, 2.0})
                QTest::addRow("%s at %g", test::NameOf(window), scale) << window << scale;
        }
    }
    void boldStaysBoldAtEveryScale()
    {
        QFETCH(Win, window);
        QFETCH(qreal, scale);
        QWidget* w = ask(window);
        QVERIFY(w);
        const QList<QWidget*> captions = BoldCaptions(w);
        QVERIFY2(captions.size() >= 3, "too few bold captions to measure");

        const Weights atOne = InkOfAll(captions, 1.0);
        QVERIFY2(atOne.regular > 200, "hardly any caption drawn");
        const Weights scaled = InkOfAll(captions, scale);
        const double ratio = double(scaled.bold) / scaled.regular;
        const double ratioAtOne = double(atOne.bold) / atOne.regular;
        const QByteArray says =
            QStringLiteral("%1, %2 captions: bold/regular %3 at %4, %5 at 1 (%6/%7 dark pixels)")
                .arg(QFontInfo(captions.first()->font()).family())
                .arg(captions.size())
                .arg(ratio, 0, 'f', 2)
                .arg(scale)
                .arg(ratioAtOne, 0, 'f', 2)
                .arg(scaled.bold)
                .arg(scaled.regular)
                .toUtf8();
        qInfo("%s", says.constData());
        QVERIFY2(ratio >= 1.5, says.constData());
        // Nor much heavier than at 1×, as if emboldened twice over.
        QVERIFY2(ratio <= ratioAtOne * 1.2, says.constData());
        // The same captions, not larger ones: ink grows with the area.
        const double growth = scaled.bold / (atOne.bold * scale * scale);
        QVERIFY2(growth > 0.8 && growth < 1.25,
                 qPrintable(QStringLiteral("bold ink %1 of 1×'s times the scale squared")
                                .arg(growth, 0, 'f', 2)));
    }
};

QTEST_MAIN(BoldTextTest)
#include "BoldTextTest.moc"
