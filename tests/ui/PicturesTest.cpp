/*
 * Checks pictures that are drawn by code: it paints them into images in memory and reads single
 * pixels back. Render runs a paint function at a whole-number scale, and VerifyPicturePixel or
 * FindInk then compares the image with positions given in unscaled picture pixels. The _data slots
 * supply positions, sizes and colours as rows, and the slot of the same name without the suffix
 * runs once for each row. The icon tests go through AppIcon and its pixmaps, while the last two
 * tests go through PictureBox, first with a plain red fill to measure the border, then with the
 * box in the running main window. The tests share no images, since each one draws its own.
 */
#include "ui/kit/Pictures.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <vector>

#include "GuiTest.h"

using orvanta::ui::AppIcon;
using orvanta::ui::kAboutPictureSize;
using orvanta::ui::kAppIconPictureSize;
using orvanta::ui::kConceptPictureSize;
using orvanta::ui::PaintAboutPicture;
using orvanta::ui::PaintAppIcon;
using orvanta::ui::PaintConceptDiagram;
using orvanta::ui::PictureBox;
using orvanta::ui::test::GuiSession;

namespace {

using PaintFunction = void (*)(QPainter&, const QRectF&);

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kCyan(0, 255, 255);
const QColor kDarkCyan(0, 128, 128);
const QColor kMagenta(255, 0, 255);
const QColor kDarkMagenta(128, 0, 128);
// The same value as kDarkMagenta, so a pixel test cannot tell the two apart; the names only keep
// the tables of the two pictures readable.
const QColor kPurple(128, 0, 128);
const QColor kYellow(255, 255, 0);
const QColor kDarkYellow(128, 128, 0);
const QColor kGreen(0, 255, 0);
// Near compares alpha as well, so this matches ground left unpainted and not opaque black.
const QColor kTransparent(0, 0, 0, 0);

// The painter gets no scaling transform: the paint function receives a larger target rectangle and
// must fit its drawing to it. A picture of 235 x 350 at scale 2 is painted into a target of 470 x
// 700. A function that ignored the target's size would fail at the higher scales.
QImage Render(PaintFunction paint, QSize picture, int scale)
{
    QImage image(picture * scale, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Clearing it makes a pixel that the paint function never
    // touched read as alpha 0.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(QPointF(0, 0), QSizeF(picture * scale)));
    // The painter has to let go of the image before the image is returned and read.
    p.end();
    return image;
}

// The tolerance is inclusive and applies to each channel by itself, alpha included. With tolerance
// 2, a grey of 126 or 130 passes for 128 and 131 does not.
bool Near(QRgb actual, const QColor& expected, int tolerance)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance &&
           qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance &&
           qAbs(qAlpha(actual) - expected.alpha()) <= tolerance;
}

QByteArray Describe(QRgb c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c))
        .toLatin1();
}

// Darker than mid grey: label strokes, but none of the picture's fills.
bool IsInk(QRgb c) { return qAlpha(c) > 0 && qRed(c) + qGreen(c) + qBlue(c) < 384; }

// Every device pixel that makes up picture pixel (x, y) must have the colour: a soft edge at a
// higher scale shows up as a wrong shade in one of them.
void VerifyPicturePixel(const QImage& image, int scale, int x, int y, const QColor& expected)
{
    // One picture pixel is a block of scale x scale device pixels: at scale 3, picture pixel (5,
    // 5) is device pixels 15 to 17 both ways. The tolerance of 2 leaves room for rounding in the
    // blending, not for a smoothed edge. A failing QVERIFY2 returns from this helper only, so the
    // calling test still runs its remaining checks.
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            const QRgb actual = image.pixel(x * scale + dx, y * scale + dy);
            QVERIFY2(Near(actual, expected, 2),
                     QByteArray("device pixel (") + QByteArray::number(x * scale + dx) + ", " +
                         QByteArray::number(y * scale + dy) + ") is " + Describe(actual) +
                         ", expected " + Describe(expected.rgba()));
        }
    }
}

// One expected colour. The position is in picture pixels, before scaling, and the text becomes
// part of the row's name.
struct Sample {
    const char* what;
    int x;
    int y;
    QColor colour;
};

// Makes one row for each pair of sample and scale, named like "genka face @2x". The values must be
// streamed in the order in which the columns are added, and the tests must fetch them by the same
// names and types.
void AddSampleRows(const std::vector<Sample>& samples, std::initializer_list<int> scales)
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QColor>("colour");
    for (int scale : scales) {
        for (const Sample& s : samples) {
            QTest::addRow("%s @%dx", s.what, scale) << scale << s.x << s.y << s.colour;
        }
    }
}

// The bounds of the matching pixels. The edges are inclusive, so the width is right - left + 1.
// The value -1 in the edges means something only together with a count of 0: nothing was found.
struct InkBox {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

// Scans the area row by row, with the predicate deciding what counts. The area is in device pixels
// and must lie inside the image, because pixel() is called without a bounds check.
InkBox FindInk(const QImage& image, const QRect& area, bool (*isInk)(QRgb))
{
    InkBox box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isInk(image.pixel(x, y))) {
                continue;
            }
            // The first hit replaces the -1 edges, which would otherwise win every qMin. Hits at
            // (5, 7) and then (3, 8) give first {5, 7, 5, 7, 1} and then left 3, top 7, right 5,
            // bottom 8, count 2.
            if (box.count++ == 0) {
                box = {x, y, x, y, 1};
            }
            box.left = qMin(box.left, x);
            box.right = qMax(box.right, x);
            box.top = qMin(box.top, y);
            box.bottom = qMax(box.bottom, y);
        }
    }
    return box;
}

// Scales the corner and the size, not the two corners, because the far edges of a QRect are
// inclusive. A column from x 27 to 38 becomes 54 to 77 at scale 2; doubling 38 itself would stop
// at 76 and lose a device column.
QRect Scaled(const QRect& r, int scale) { return QRect(r.topLeft() * scale, r.size() * scale); }

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application. Qt chooses its platform plugin
    // during that construction, so a default set any later would come too late.
    static void initMain() { orvanta::ui::test::DefaultToOffscreen(); }

private slots:
    void conceptColours_data();
    void conceptColours();
    void conceptBars_data();
    void conceptBars();
    void conceptLabels_data();
    void conceptLabels();
    void conceptStaysInsideTarget();

    void appIconAtEachSize_data();
    void appIconAtEachSize();
    void appIconIsRedrawnNotScaled();
    void appIconFollowsDevicePixelRatio();
    void appIconListsTheFrameSizes();

    void aboutPictureColours_data();
    void aboutPictureColours();

    void pictureBoxBorder_data();
    void pictureBoxBorder();
    void theMainWindowShowsTheConceptDiagram();
};

void PicturesTest::conceptColours_data()
{
    // Picture pixels; outlines are the pixels the one-pixel black lines run through.
    const std::vector<Sample> samples{
        {"ground, top left", 5, 5, kWhite},
        {"ground, between arrows", 117, 80, kWhite},
        {"ground, above the bars", 117, 180, kWhite},
        {"ground, bottom right", 230, 345, kWhite},

        {"nenka face", 90, 34, kCyan},
        {"nenka face, lower right", 138, 58, kCyan},
        {"nenka face, left outline", 87, 45, kBlack},
        {"nenka face, top outline", 110, 31, kBlack},
        {"nenka side", 145, 50, kDarkCyan},
        {"nenka bottom", 110, 65, kDarkCyan},
        {"nenka side, back outline", 147, 50, kBlack},
        {"ground right of nenka", 148, 50, kWhite},
        {"genka face", 30, 100, kMagenta},
        {"genka face, right outline", 81, 110, kBlack},
        {"genka side", 85, 115, kDarkMagenta},
        {"genka bottom", 50, 131, kDarkMagenta},
        {"shuka face", 150, 100, kYellow},
        {"shuka side", 205, 115, kDarkYellow},
        {"shuka bottom", 170, 131, kDarkYellow},

        {"left arrow, vertical leg", 55, 70, kGreen},
        {"left arrow, vertical leg, left outline", 52, 70, kBlack},
        {"left arrow, vertical leg, right outline", 58, 70, kBlack},
        {"left of left arrow leg", 51, 70, kWhite},
        {"right of left arrow leg", 59, 70, kWhite},
        {"left arrow, horizontal leg", 65, 43, kGreen},
        {"left arrow, horizontal leg, top outline", 65, 40, kBlack},
        {"past the left arrow's right tip", 77, 43, kWhite},
        {"below the left arrow's lower tip", 55, 88, kWhite},
        {"right arrow, vertical leg", 180, 70, kGreen},
        {"right arrow, vertical leg, right outline", 183, 70, kBlack},
        {"right arrow, horizontal leg", 170, 43, kGreen},
        {"past the right arrow's left tip", 158, 43, kWhite},
        {"straight arrow, shaft", 117, 113, kGreen},
        {"straight arrow, shaft top outline", 117, 108, kBlack},
        {"above the straight arrow's shaft", 117, 107, kWhite},
        {"below the straight arrow's shaft", 117, 119, kWhite},
        {"straight arrow, left head", 103, 113, kGreen},
        {"left of the straight arrow", 96, 113, kWhite},

        {"gap between bars", 97, 270, kWhite},
        {"gap before the last bar", 190, 200, kWhite},
        {"first cube, side", 40, 292, kDarkCyan},
        {"last cube, side", 206, 292, kDarkCyan},

        {"baseline between bars", 42, 306, kBlack},
        {"baseline at its left end", 16, 306, kBlack},
        {"under the baseline", 42, 307, kWhite},
    };
    // The samples come in neighbouring pairs, such as the leg's outline at x 52 and the ground at
    // x 51, so an edge that moves by one pixel fails. The odd scale 3 is run as well as 2, since a
    // line centred on half pixels can look sharp at one and soft at the other.
    AddSampleRows(samples, {1, 2, 3});
}

void PicturesTest::conceptColours()
{
    QFETCH(int, scale);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, colour);
    // The whole picture is painted again for each row, so a row can be run alone by its name.
    const QImage image = Render(&PaintConceptDiagram, kConceptPictureSize, scale);
    VerifyPicturePixel(image, scale, x, y, colour);
}

void PicturesTest::conceptBars_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("colour");
    // The bars stand 18 px apart, except that the last one is 22 px after its neighbour, at 193
    // instead of 189.
    const struct {
        int left;
        int height;
        QColor colour;
    } bars[] = {
        {27, 46, kMagenta}, {45, 47, kWhite},    {63, 49, kWhite},  {81, 53, kWhite},
        {99, 59, kWhite},   {117, 67, kWhite},   {135, 79, kWhite}, {153, 93, kWhite},
        {171, 107, kWhite}, {193, 125, kYellow},
    };
    for (int scale : {1, 2}) {
        for (const auto& b : bars) {
            QTest::addRow("bar at x %d @%dx", b.left, scale)
                << scale << b.left << b.height << b.colour;
        }
    }
}

void PicturesTest::conceptBars()
{
    QFETCH(int, scale);
    QFETCH(int, left);
    QFETCH(int, height);
    QFETCH(QColor, colour);
    const QImage image = Render(&PaintConceptDiagram, kConceptPictureSize, scale);
    constexpr int kBaseline = 306;
    // The baseline's own row is not part of the height. The first bar, 46 high at x 27, has its
    // top outline at y 260, and its middle column is x 33.
    const int top = kBaseline - height;
    const int middle = left + 6;
    // Standing on the baseline, 12 px wide, outlined, with a 3-px shadow starting 3 px lower.
    VerifyPicturePixel(image, scale, middle, top - 1, kWhite);
    VerifyPicturePixel(image, scale, middle, top, kBlack);
    VerifyPicturePixel(image, scale, middle, top + 1, colour);
    VerifyPicturePixel(image, scale, middle, kBaseline - 1, colour);
    VerifyPicturePixel(image, scale, middle, kBaseline, kBlack);
    // Ten pixels below the top is a height at which the sides are clear of the cube in front. Even
    // the shortest bar gives y 270 here, while the cube begins at y 284.
    VerifyPicturePixel(image, scale, left - 1, top + 10, kWhite);
    VerifyPicturePixel(image, scale, left, top + 10, kBlack);
    VerifyPicturePixel(image, scale, left + 1, top + 10, colour);
    VerifyPicturePixel(image, scale, left + 10, top + 10, colour);
    VerifyPicturePixel(image, scale, left + 11, top + 10, kBlack);
    // The shadow has not begun at top + 2, so the column right of the outline is still ground. For
    // the first bar, the shadow covers x 39 to 41 from y 263 down.
    VerifyPicturePixel(image, scale, left + 12, top + 2, kWhite);
    for (int x = left + 12; x < left + 15; ++x) {
        VerifyPicturePixel(image, scale, x, top + 3, kGrey);
        VerifyPicturePixel(image, scale, x, kBaseline - 1, kGrey);
    }
    VerifyPicturePixel(image, scale, left + 15, top + 10, kWhite);
    // The cube in front of the foot: face, then shade down to y 299, then the bar again.
    VerifyPicturePixel(image, scale, middle, 283, colour);
    VerifyPicturePixel(image, scale, middle, 284, kBlack);
    // Read down the middle column, the cube goes from its outline at 284 to the cyan face, the
    // dark cyan underside and the closing outline at 299. Its place is fixed, whatever the height
    // of the bar.
    VerifyPicturePixel(image, scale, middle, 290, kCyan);
    VerifyPicturePixel(image, scale, middle, 297, kDarkCyan);
    VerifyPicturePixel(image, scale, middle, 299, kBlack);
    VerifyPicturePixel(image, scale, middle, 300, colour);
}

void PicturesTest::conceptLabels_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("area");   // where the label must have ink
    QTest::addColumn<QRect>("inner");  // and outside of which it must have none
    // The areas leave out the black lines, which would count as ink: a face's area begins one
    // pixel inside its outline, and the areas under the bars begin at y 307, just below the
    // baseline at 306. They run down to y 349, the picture's last row, so a label that slipped
    // lower is still seen.
    const struct {
        const char* what;
        QRect area;
        QRect inner;
    } labels[] = {
        // Faces: the label keeps 3 px clear of the outline.
        {"nenka", QRect(88, 32, 53, 29), QRect(91, 35, 47, 23)},
        {"genka", QRect(28, 98, 53, 29), QRect(31, 101, 47, 23)},
        {"shuka", QRect(148, 98, 53, 29), QRect(151, 101, 47, 23)},
        // Under the baseline, each label in its own column and within y 313 to 323.
        {"0", QRect(27, 307, 12, 43), QRect(27, 313, 12, 11)},
        {"1", QRect(45, 307, 12, 43), QRect(45, 313, 12, 11)},
        {"2", QRect(63, 307, 12, 43), QRect(63, 313, 12, 11)},
        {"first dots", QRect(81, 307, 12, 43), QRect(81, 313, 12, 11)},
        {"kikan", QRect(99, 307, 66, 43), QRect(105, 313, 54, 11)},
        {"second dots", QRect(171, 307, 12, 43), QRect(171, 313, 12, 11)},
        {"n", QRect(189, 307, 20, 43), QRect(193, 313, 12, 11)},
    };
    for (int scale : {1, 2}) {
        for (const auto& l : labels) {
            QTest::addRow("%s @%dx", l.what, scale) << scale << l.area << l.inner;
        }
    }
}

void PicturesTest::conceptLabels()
{
    QFETCH(int, scale);
    QFETCH(QRect, area);
    QFETCH(QRect, inner);
    const QImage image = Render(&PaintConceptDiagram, kConceptPictureSize, scale);
    const InkBox ink = FindInk(image, Scaled(area, scale), &IsInk);
    // The threshold grows with the area of a picture pixel: 4 device pixels at scale 1 and 16 at
    // scale 2. It must be checked before the rectangle is built, because without ink the edges are
    // all -1.
    QVERIFY2(ink.count >= 4 * scale * scale, "no label drawn here");
    const QRect found(QPoint(ink.left, ink.top), QPoint(ink.right, ink.bottom));
    // Glyphs hinted at a larger size may move by one device pixel.
    const int slack = scale > 1 ? 1 : 0;
    // At scale 2, the inner area of the nenka label runs from x 182 to 275, and the slack widens
    // that to 181 to 276. At scale 1 there is no slack.
    QVERIFY2(Scaled(inner, scale).adjusted(-slack, -slack, slack, slack).contains(found),
             QByteArray("label ink spans device pixels ") + QByteArray::number(ink.left) + "," +
                 QByteArray::number(ink.top) + " to " + QByteArray::number(ink.right) + "," +
                 QByteArray::number(ink.bottom));
}

void PicturesTest::conceptStaysInsideTarget()
{
    // The picture box paints into its contents rectangle, inside its border.
    const QColor guard(255, 0, 0);
    QImage image(300, 400, QImage::Format_ARGB32);
    image.fill(guard);
    // An offset target shows up a painter that draws from the origin or clears the whole image,
    // which the tests using Render cannot notice. Ground is left on all four sides, 20 px at the
    // left and below, 30 above and 45 at the right.
    const QRect target(20, 30, 235, 350);
    {
        // The inner scope destroys the painter, and so ends the painting, before the pixels are
        // read.
        QPainter p(&image);
        PaintConceptDiagram(p, QRectF(target));
    }
    QVERIFY(Near(image.pixel(target.topLeft()), kWhite, 0));
    QVERIFY(Near(image.pixel(target.topLeft() + QPoint(30, 100)), kMagenta, 0));
    // Column 198 lies in the last bar, which starts at x 193 and reaches up to y 181, so y 200 is
    // inside its yellow fill.
    QVERIFY(Near(image.pixel(target.topLeft() + QPoint(198, 200)), kYellow, 0));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!target.contains(x, y) && !Near(image.pixel(x, y), guard, 0)) {
                QFAIL(qPrintable(
                    QStringLiteral("painted outside the target at %1, %2").arg(x).arg(y)));
            }
        }
    }
}

void PicturesTest::appIconAtEachSize_data()
{
    QTest::addColumn<int>("side");
    for (int side : {16, 24, 32, 48, 64, 256}) {
        QTest::addRow("%d px", side) << side;
    }
}

void PicturesTest::appIconAtEachSize()
{
    QFETCH(int, side);
    const QImage image =
        AppIcon().pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(side, side));

    const int last = side - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }

    // Blue or navy letters and nothing else: no other hue, not even at the smoothed edges.
    int solid = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 0) {
                continue;
            }
            // The lower limit of 128 lets navy through as well as full blue. Fully transparent
            // pixels were skipped above, since their colour is not visible.
            QVERIFY2(qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) >= 128,
                     QByteArray("not blue: ") + Describe(c));
            // A pixel counts as part of a letter from half coverage up, the same limit that
            // FindInk is given below.
            solid += qAlpha(c) > 127 ? 1 : 0;
        }
    }
    // The cast keeps the division from being done in integers. At 16 px the limits allow 52 to 153
    // solid pixels out of 256, which rules out both a nearly empty icon and a filled square.
    const double coverage = double(solid) / (side * side);
    QVERIFY2(coverage > 0.2 && coverage < 0.6, QByteArray::number(coverage));

    // The word spans the square from side to side and sits in the middle of its height.
    const InkBox ink = FindInk(image, image.rect(), [](QRgb c) { return qAlpha(c) > 127; });
    QVERIFY(ink.right - ink.left + 1 >= side * 0.85);
    QVERIFY(ink.bottom - ink.top + 1 >= side * 0.5);
    // Compares the margin above the word with the one below it. The allowance grows with the size:
    // 2 px at 16 and 17 px at 256.
    QVERIFY(qAbs(ink.top - (last - ink.bottom)) <= side / 16 + 1);
}

void PicturesTest::appIconIsRedrawnNotScaled()
{
    const QImage large =
        AppIcon().pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage enlarged = AppIcon()
                                .pixmap(QSize(32, 32))
                                .toImage()
                                .scaledToWidth(64, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels whose alpha differs clearly, by more than 40. An icon that merely enlarged
    // its 32 px frame would be close to the smooth enlargement made here, while letters drawn anew
    // at 64 px have crisper edges.
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            differing += qAbs(qAlpha(large.pixel(x, y)) - qAlpha(enlarged.pixel(x, y))) > 40;
        }
    }
    QVERIFY2(differing > 30, QByteArray::number(differing));
}

void PicturesTest::appIconFollowsDevicePixelRatio()
{
    const QPixmap pixmap = AppIcon().pixmap(QSize(32, 32), 2.0);
    QCOMPARE(pixmap.size(), QSize(64, 64));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);

    // The loop below reads 64 x 64 pixels from both images, so twice kAppIconPictureSize has to
    // give at least that.
    const QImage sharp = Render(&PaintAppIcon, kAppIconPictureSize, 2);
    const QImage actual = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            QVERIFY2(qAbs(qAlpha(actual.pixel(x, y)) - qAlpha(sharp.pixel(x, y))) <= 2,
                     qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
}

void PicturesTest::appIconListsTheFrameSizes()
{
    const QIcon icon = AppIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    for (int side : {16, 32, 48, 64, 256}) {
        // Only 16 and 32 are listed, yet larger requests must come back in full size. A QIcon made
        // from fixed pixmaps would return nothing larger than its largest one.
        QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
    }
}

void PicturesTest::aboutPictureColours_data()
{
    const std::vector<Sample> samples{
        {"ground, top right", 31, 0, kTransparent},
        {"ground, bottom left", 0, 31, kTransparent},
        {"ground, bottom right", 31, 31, kTransparent},
        {"ground between slabs and box", 2, 14, kTransparent},
        {"front, white", 6, 20, kWhite},
        {"front, left outline", 3, 20, kBlack},
        {"front, window dot", 5, 19, kGrey},
        {"front, dot in the third row", 17, 25, kGrey},
        {"side", 22, 24, kSilver},
        {"side, window dot", 21, 19, kGrey},
        {"top edge", 16, 15, kCyan},
        {"door", 10, 28, kPurple},
        {"door, under the arch", 11, 26, kPurple},
        {"front beside the door", 14, 28, kWhite},
        {"yellow slab, front", 6, 10, kYellow},
        {"yellow slab, top", 9, 8, kYellow},
        {"green slab, front", 8, 4, kGreen},
        {"green slab, top", 11, 2, kGreen},
    };
    // Unlike the concept diagram, this picture has no ground of its own: pixels around the
    // building must stay transparent. At scale 4 each sample checks 16 device pixels.
    AddSampleRows(samples, {1, 4});
}

void PicturesTest::aboutPictureColours()
{
    QFETCH(int, scale);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, colour);
    const QImage image = Render(&PaintAboutPicture, kAboutPictureSize, scale);
    VerifyPicturePixel(image, scale, x, y, colour);
}

void PicturesTest::pictureBoxBorder_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("concept diagram") << kConceptPictureSize;
    QTest::newRow("about picture") << kAboutPictureSize;
}

void PicturesTest::pictureBoxBorder()
{
    QFETCH(QSize, picture);
    const QColor fill(255, 0, 0);
    QRectF painted;
    // The callback records the rectangle it is given and fills exactly that, so any red in the
    // grab is picture and the rest is border. It captures by reference, so painted and fill are
    // declared before the box and outlive it.
    PictureBox box(
        [&](QPainter& p, const QRectF& target) {
            painted = target;
            p.fillRect(target, fill);
        },
        picture);
    QCOMPARE(box.sizeHint(), picture + QSize(4, 4));
    QCOMPARE(box.frameWidth(), 2);
    QCOMPARE(box.frameShape(), QFrame::Panel);
    QCOMPARE(box.frameShadow(), QFrame::Sunken);

    box.resize(box.sizeHint());
    // The grab makes the box paint itself and so runs the callback; painted holds nothing to
    // compare before this.
    const QImage image = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(painted, QRectF(QPointF(2, 2), QSizeF(picture)));
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Two rings of border, then the picture right up to them.
    for (const QPoint border : {QPoint(0, 0), QPoint(1, 1), QPoint(1, bottom / 2),
                                QPoint(right - 1, bottom - 1), QPoint(right, bottom)}) {
        QVERIFY2(!Near(image.pixel(border), fill, 0), Describe(image.pixel(border)));
    }
    // These are the first and last pixels of the picture. For the concept diagram the grab is 239
    // x 354, and the last picture pixel is (236, 351).
    for (const QPoint inside : {QPoint(2, 2), QPoint(right - 2, bottom - 2)}) {
        QVERIFY2(Near(image.pixel(inside), fill, 0), Describe(image.pixel(inside)));
    }
}

// The box that the main window really builds: in its frame, the picture whole and
// unscaled inside the 2-pixel border, with the texts a screen reader reads.
void PicturesTest::theMainWindowShowsTheConceptDiagram()
{
    GuiSession session;
    QWidget* main = session.app->MainWindow();
    auto* box = qobject_cast<PictureBox*>(GuiSession::find(main, "picConcept"));
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), GuiSession::find(main, "fraConcept"));
    // The picture's 235 x 350 plus two border pixels on each side.
    QCOMPARE(box->size(), QSize(239, 354));
    QCOMPARE(box->sizeHint(), QSize(239, 354));
    QCOMPARE(box->frameWidth(), 2);
    QCOMPARE(box->contentsRect(), QRect(2, 2, 235, 350));
    QCOMPARE(box->accessibleName(), QStringLiteral("概念図"));
    QCOMPARE(
        box->accessibleDescription(),
        QStringLiteral("概念図。三つの価値、現価・年価・終価と、その時間の上での関係を示します。"
                       "現価は期間 0 の時点の価値、年価は毎期の価値、終価は期間 n "
                       "の時点の価値で、三つは矢印のとおり互いに変換できます。"));

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), QSize(239, 354));
    const QImage picture = Render(&PaintConceptDiagram, kConceptPictureSize, 1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb actual = shown.pixel(x + 2, y + 2);
            const QRgb drawn = picture.pixel(x, y);
            // fromRgba keeps the alpha of the drawn pixel; the QColor constructor that takes a
            // QRgb would make it opaque. No tolerance is given, since both images come from the
            // same paint function at the same size.
            if (!Near(actual, QColor::fromRgba(drawn), 0)) {
                QFAIL(QByteArray("picture pixel (") + QByteArray::number(x) + ", " +
                      QByteArray::number(y) + ") is " + Describe(actual) + ", drawn " +
                      Describe(drawn));
            }
        }
    }
    // Both images come from PaintConceptDiagram, so they would also agree on a wrong or blank
    // picture. These two face colours tie the result to known values.
    QVERIFY(Near(shown.pixel(2 + 30, 2 + 100), kMagenta, 0));
    QVERIFY(Near(shown.pixel(2 + 90, 2 + 34), kCyan, 0));
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
