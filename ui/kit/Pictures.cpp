#include "ui/kit/Pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStringList>

#include <array>
#include <span>
#include <utility>

#include "ui/kit/Fonts.h"

namespace orvanta::ui {
namespace {

// The 16-colour palette the pictures keep to.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kCyan(0, 255, 255);
const QColor kTeal(0, 128, 128);
const QColor kMagenta(255, 0, 255);
const QColor kPurple(128, 0, 128);
const QColor kYellow(255, 255, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);

// Makes one unit the picture's own pixel, with the picture filling target.
void MapToTarget(QPainter& p, const QRectF& target, QSize picture)
{
    p.translate(target.topLeft());
    p.scale(target.width() / picture.width(), target.height() / picture.height());
}

// A one-pixel outline runs through the centres of the edge pixels, so at whole-number scales
// it covers exactly those pixels and leaves no grey fringe.
QRectF OutlineOf(const QRect& pixels) { return QRectF(pixels).adjusted(0.5, 0.5, -0.5, -0.5); }

// True when one picture pixel is one device pixel.
bool IsUnitScale(const QPainter& p)
{
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), 1.0) &&
           qFuzzyCompare(t.m22(), 1.0);
}

// Square corners stay square; sharper ones are bevelled instead of growing spikes.
QPen OutlinePen(Qt::PenJoinStyle join = Qt::SvgMiterJoin)
{
    QPen pen(kBlack, 1.0, Qt::SolidLine, Qt::FlatCap, join);
    pen.setMiterLimit(1.5);
    return pen;
}

QFont LabelFont(qreal pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(InstalledGothicFamilies());
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Centres the ink of text (not its line box) in rect: CJK fonts differ a lot in their
// ascent and descent, the glyphs themselves much less.
void DrawInkCentred(QPainter& p, const QRectF& rect, const QString& text)
{
    const QRectF ink = QFontMetricsF(p.font()).tightBoundingRect(text);
    const QPointF origin(rect.center().x() - ink.center().x(),
                         rect.center().y() - ink.center().y());
    p.drawText(origin, text);
}

// A face with a darker side and bottom receding depth pixels to the lower right.
void DrawBlock(QPainter& p, const QRect& face, int depth, const QColor& color, const QColor& dark)
{
    const QRectF f = OutlineOf(face);
    const QPointF d(depth, depth);
    const QPolygonF shade{f.topRight(),       f.topRight() + d, f.bottomRight() + d,
                          f.bottomLeft() + d, f.bottomLeft(),   f.bottomRight()};
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawPolygon(shade);

    // Open polyline: closing it would put a miter spike on the face's corner.
    p.setPen(OutlinePen());
    p.setBrush(Qt::NoBrush);
    const QPolygonF back{f.topRight(), f.topRight() + d, f.bottomRight() + d, f.bottomLeft() + d,
                         f.bottomLeft()};
    p.drawPolyline(back);
    p.drawLine(f.bottomRight(), f.bottomRight() + d);

    p.fillRect(face, color);
    p.drawRect(f);
}

// A block arrow from (x0, y) to (x1, y) with a head at each end; coordinates are pixel
// centres of the outline.
QPainterPath StraightArrow(qreal x0, qreal x1, qreal y, qreal headHalf, qreal headLength,
                           qreal shaftHalf)
{
    QPainterPath path;
    path.moveTo(x0, y);
    path.lineTo(x0 + headLength, y - headHalf);
    path.lineTo(x0 + headLength, y - shaftHalf);
    path.lineTo(x1 - headLength, y - shaftHalf);
    path.lineTo(x1 - headLength, y - headHalf);
    path.lineTo(x1, y);
    path.lineTo(x1 - headLength, y + headHalf);
    path.lineTo(x1 - headLength, y + shaftHalf);
    path.lineTo(x0 + headLength, y + shaftHalf);
    path.lineTo(x0 + headLength, y + headHalf);
    path.closeSubpath();
    return path;
}

// The arrow from the top of 現価 up and round to the left side of 年価. The vertical leg is
// centred on x = cx and ends at tipY; the horizontal leg is centred on y = cy and ends at tipX.
QPainterPath BentArrow(qreal cx, qreal cy, qreal tipX, qreal tipY)
{
    constexpr qreal headHalf = 6;
    constexpr qreal headLength = 8;
    constexpr qreal shaftHalf = 3;
    constexpr qreal outerRadius = 9;
    constexpr qreal innerRadius = outerRadius - 2 * shaftHalf;

    const qreal left = cx - shaftHalf;
    const qreal right = cx + shaftHalf;
    const qreal top = cy - shaftHalf;
    const qreal bottom = cy + shaftHalf;

    QPainterPath path;
    path.moveTo(tipX, cy);
    path.lineTo(tipX - headLength, cy + headHalf);
    path.lineTo(tipX - headLength, bottom);
    path.lineTo(right + innerRadius, bottom);
    path.arcTo(QRectF(right, bottom, 2 * innerRadius, 2 * innerRadius), 90, 90);
    path.lineTo(right, tipY - headLength);
    path.lineTo(cx + headHalf, tipY - headLength);
    path.lineTo(cx, tipY);
    path.lineTo(cx - headHalf, tipY - headLength);
    path.lineTo(left, tipY - headLength);
    path.lineTo(left, top + outerRadius);
    path.arcTo(QRectF(left, top, 2 * outerRadius, 2 * outerRadius), 180, -90);
    path.lineTo(tipX - headLength, top);
    path.lineTo(tipX - headLength, cy - headHalf);
    path.closeSubpath();
    return path;
}

void DrawArrow(QPainter& p, const QPainterPath& arrow)
{
    // Curved and slanted, so always smoothed; round joins keep the tips inside their boxes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(OutlinePen(Qt::RoundJoin));
    p.setBrush(kGreen);
    p.drawPath(arrow);
    p.restore();
}

void DrawValueBlocks(QPainter& p)
{
    struct Block {
        QRect face;
        QColor color;
        QColor dark;
        const char16_t* label;
    };
    const std::array<Block, 3> blocks{{
        {QRect(87, 31, 55, 31), kCyan, kTeal, u"年価"},
        {QRect(27, 97, 55, 31), kMagenta, kPurple, u"現価"},
        {QRect(147, 97, 55, 31), kYellow, kOlive, u"終価"},
    }};
    constexpr int kDepth = 6;

    for (const Block& b : blocks) {
        DrawBlock(p, b.face, kDepth, b.color, b.dark);
    }
    p.setPen(kBlack);
    p.setFont(LabelFont(15, true));
    for (const Block& b : blocks) {
        DrawInkCentred(p, QRectF(b.face), QString::fromUtf16(b.label));
    }

    // Left arrow inside x 49..75, y 37..86; the right one is its mirror image.
    const QPainterPath bent = BentArrow(55.5, 43.5, 75.5, 86.5);
    DrawArrow(p, bent);
    p.save();
    p.translate(236, 0);
    p.scale(-1, 1);
    DrawArrow(p, bent);
    p.restore();

    DrawArrow(p, StraightArrow(98.5, 136.5, 113.5, 11, 10, 5));
}

// The time line: a bar per period on a baseline, a cube on each, and the periods' labels.
constexpr int kBaseline = 306;
constexpr int kBarWidth = 12;

struct TimeBar {
    int left;
    int height;
    QColor color;
};

std::array<TimeBar, 10> TimeBars()
{
    return {{
        {27, 46, kMagenta},
        {45, 47, kWhite},
        {63, 49, kWhite},
        {81, 53, kWhite},
        {99, 59, kWhite},
        {117, 67, kWhite},
        {135, 79, kWhite},
        {153, 93, kWhite},
        {171, 107, kWhite},
        {193, 125, kYellow},
    }};
}

qreal BarCentre(const TimeBar& b) { return b.left + kBarWidth / 2.0; }

// Each bar with its shadow to the right, then the baseline over their feet.
void DrawBars(QPainter& p, std::span<const TimeBar> bars)
{
    constexpr int kShadow = 3;
    for (const TimeBar& b : bars) {
        const int top = kBaseline - b.height;
        p.fillRect(QRect(b.left + kBarWidth, top + kShadow, kShadow, kBaseline - top - kShadow),
                   kGrey);
        const QRect bar(b.left, top, kBarWidth, kBaseline - top + 1);
        p.fillRect(bar, b.color);
        p.setPen(OutlinePen());
        p.setBrush(Qt::NoBrush);
        p.drawRect(OutlineOf(bar));
    }
    p.setPen(OutlinePen());
    p.drawLine(QPointF(15.5, kBaseline + 0.5), QPointF(219.5, kBaseline + 0.5));
}

void DrawCubes(QPainter& p, std::span<const TimeBar> bars)
{
    constexpr int kCubeTop = 284;
    constexpr int kCubeDepth = 4;  // three shaded pixels, then the back outline at y 299
    for (const TimeBar& b : bars) {
        DrawBlock(p, QRect(b.left, kCubeTop, kBarWidth, kBarWidth), kCubeDepth, kCyan, kTeal);
    }
}

// 0, 1, 2, the word, n, and the dots between: on one baseline chosen so that the ideographs
// are centred on y 313 to 323.
void DrawPeriodLabels(QPainter& p, std::span<const TimeBar> bars)
{
    const QFont font = LabelFont(12, false);
    p.setFont(font);
    p.setPen(kBlack);
    const QFontMetricsF metrics(font);
    const QString word = QString::fromUtf16(u"期間");
    const qreal textBaseline = 318.5 - metrics.tightBoundingRect(word).center().y();
    const auto centreAt = [&](qreal cx, const QString& text) {
        const QRectF ink = metrics.tightBoundingRect(text);
        p.drawText(QPointF(cx - ink.center().x(), textBaseline), text);
    };
    centreAt(BarCentre(bars[0]), QStringLiteral("0"));
    centreAt(BarCentre(bars[1]), QStringLiteral("1"));
    centreAt(BarCentre(bars[2]), QStringLiteral("2"));
    centreAt((BarCentre(bars[5]) + BarCentre(bars[6])) / 2, word);
    centreAt(BarCentre(bars[9]), QStringLiteral("n"));

    // Drawn, not typed: a font's period may sit anywhere from one to three pixels.
    const int dotBottom = qRound(textBaseline);
    for (int i : {3, 8}) {
        const int cx = qRound(BarCentre(bars[i]));
        p.fillRect(QRect(cx - 4, dotBottom - 2, 2, 2), kBlack);
        p.fillRect(QRect(cx + 2, dotBottom - 2, 2, 2), kBlack);
    }
}

void DrawTimeLine(QPainter& p)
{
    const std::array<TimeBar, 10> bars = TimeBars();
    DrawBars(p, bars);
    DrawCubes(p, bars);
    DrawPeriodLabels(p, bars);
}

// The letters o, r and v as outlines in a 32 x 32 grid (the scalable icon file has the same
// outlines), even-odd filled so that the counter of the o stays open.
QPainterPath AppIconLetters()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QPointF(6.5, 16), 5.5, 9);
    path.addEllipse(QPointF(6.5, 16), 2.5, 6.5);

    path.moveTo(14, 25);
    path.lineTo(14, 7);
    path.lineTo(17, 7);
    path.lineTo(17, 8.6);
    path.cubicTo(17.8, 7.5, 19.1, 7, 21, 7);
    path.lineTo(21, 10);
    path.cubicTo(19.3, 10, 17.8, 10.8, 17, 12.4);
    path.lineTo(17, 25);
    path.closeSubpath();

    path.moveTo(22, 7);
    path.lineTo(25, 7);
    path.lineTo(26.5, 16);
    path.lineTo(28, 7);
    path.lineTo(31, 7);
    path.lineTo(28, 25);
    path.lineTo(25, 25);
    path.closeSubpath();
    return path;
}

class AppIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(rect.width(), rect.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(QRectF(rect).center());
        painter->save();
        if (mode == QIcon::Disabled) {
            painter->setOpacity(0.5);
        }
        PaintAppIcon(*painter, square);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt 6.4 passes the size in device pixels, already multiplied by scale.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // Only what a window frame uses: Qt renders every listed size and sends it
    // to the window system each time a window is created. Any other size is
    // still painted on request.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : {16, 32}) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new AppIconEngine; }
    QString key() const override { return QStringLiteral("orvanta-app-icon"); }
    bool isNull() override { return false; }
};

}  // namespace

void PaintConceptDiagram(QPainter& p, const QRectF& target)
{
    p.save();
    MapToTarget(p, target, kConceptPictureSize);
    // The blocks' slanted edges stay crisp pixel steps at the picture's own size.
    p.setRenderHint(QPainter::Antialiasing, !IsUnitScale(p));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(QRect(QPoint(0, 0), kConceptPictureSize));
    p.fillRect(QRect(QPoint(0, 0), kConceptPictureSize), kWhite);
    DrawValueBlocks(p);
    DrawTimeLine(p);
    p.restore();
}

void PaintAppIcon(QPainter& p, const QRectF& target)
{
    static const QPainterPath letters = AppIconLetters();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    MapToTarget(p, target, kAppIconPictureSize);
    p.fillPath(letters, kBlue);
    p.restore();
}

QIcon AppIcon() { return QIcon(new AppIconEngine); }

void PaintAboutPicture(QPainter& p, const QRectF& target)
{
    p.save();
    MapToTarget(p, target, kAboutPictureSize);
    // At its own size the picture is pixel art; smoothing would only grey its slanted edges.
    p.setRenderHint(QPainter::Antialiasing, !IsUnitScale(p));
    p.setClipRect(QRect(QPoint(0, 0), kAboutPictureSize));

    const auto drawShape = [&](const QPolygonF& shape, const QColor& fill) {
        p.setPen(OutlinePen());
        p.setBrush(fill);
        p.drawPolygon(shape);
    };
    // A slab seen from above and in front, (x, y) its front top left corner.
    const auto drawSlab = [&](qreal x, qreal y, const QColor& color, const QColor& dark) {
        drawShape(QPolygonF{{x, y}, {x + 9, y}, {x + 13, y - 2}, {x + 4, y - 2}}, color);
        drawShape(QPolygonF{{x + 9, y}, {x + 13, y - 2}, {x + 13, y}, {x + 9, y + 2}}, dark);
        drawShape(QPolygonF(QRectF(x, y, 9, 2)), color);
    };
    drawSlab(4.5, 3.5, kGreen, kDarkGreen);
    drawSlab(2.5, 9.5, kYellow, kOlive);

    // The box seen from above and to the left: the side's lower edge climbs more steeply
    // than its upper edge, so the far edge is the shorter one.
    drawShape(QPolygonF{{18.5, 16.5}, {26.5, 14.5}, {26.5, 26.5}, {18.5, 30.5}}, kSilver);
    drawShape(QPolygonF{{3.5, 16.5}, {11.5, 14.5}, {26.5, 14.5}, {18.5, 16.5}}, kCyan);
    drawShape(QPolygonF(QRectF(3.5, 16.5, 15, 14)), kWhite);

    // Rows of windows as grey dots, none over the door; on the side they follow the slant.
    for (int row = 0; row < 3; ++row) {
        for (int x = 5; x <= 17; x += 2) {
            if (row < 2 || x < 9 || x > 13) {
                p.fillRect(QRect(x, 19 + 3 * row, 1, 1), kGrey);
            }
        }
        p.fillRect(QRect(21, 19 + 3 * row, 1, 1), kGrey);
        p.fillRect(QRect(24, 18 + 3 * row, 1, 1), kGrey);
    }

    // The arched door stands on the bottom edge of the front.
    QPainterPath door;
    door.moveTo(9, 30);
    door.lineTo(9, 27);
    door.arcTo(QRectF(9, 25, 4, 4), 180, -180);
    door.lineTo(13, 30);
    door.closeSubpath();
    p.fillPath(door, kPurple);

    p.restore();
}

PictureBox::PictureBox(Painter paint, QSize pictureSize, QWidget* parent)
    : QFrame(parent), m_paint(std::move(paint)), m_pictureSize(pictureSize)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PictureBox::sizeHint() const
{
    const int border = 2 * frameWidth();
    return m_pictureSize + QSize(border, border);
}

QSize PictureBox::minimumSizeHint() const { return sizeHint(); }

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_paint) {
        QPainter p(this);
        m_paint(p, QRectF(contentsRect()));
    }
}

}  // namespace orvanta::ui
