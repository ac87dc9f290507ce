#include "ui/windows/cashflow/CashFlowPictures.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/kit/Fonts.h"
#include "ui/kit/Utf8.h"

namespace orvanta::ui {
namespace {

namespace cf = core::cashflow;

const QColor kReceipt(0, 0, 160);
const QColor kPayment(176, 0, 0);
const QColor kAxis(0, 0, 0);
const QColor kZeroLine(128, 128, 128);
const QColor kCurve(0, 0, 0);
const QColor kRootMark(220, 0, 0);
const QColor kRateMark(0, 128, 0);

// A run longer than this is drawn as its first two periods, a break and its last.
constexpr int kLongRun = 4;

// An amount or a rate as a length on the screen: for drawing only.
double ForDrawing(const cf::Decimal& value)
{
    return static_cast<double>(value.digits) * std::pow(10.0, value.exponent);
}

QFont LabelFont(qreal pixelSize)
{
    QFont font;
    font.setFamilies(InstalledGothicFamilies());
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

void DrawArrowHead(QPainter& p, QPointF tip, qreal direction, qreal size)
{
    // direction: −1 points up, +1 points down
    p.drawPolygon(QPolygonF{tip, tip + QPointF(-size / 2, -direction * size),
                            tip + QPointF(size / 2, -direction * size)});
}

// One place on the time axis: a period with its amount, or the break in a long run.
struct Slot {
    int period = 0;
    double amount = 0;
    bool gap = false;
    bool rowStart = false;
    cf::Decimal value;  // the run's amount, written at its first period
};

std::vector<Slot> SlotsOf(const std::vector<cf::Row>& table)
{
    // Neighbouring rows of one amount are one run, however they were typed.
    std::vector<cf::Row> rows;
    for (const cf::Row& row : table) {
        if (!rows.empty() && rows.back().amount == row.amount) {
            rows.back().count += row.count;
        } else {
            rows.push_back(row);
        }
    }
    std::vector<Slot> places;
    int first = 0;
    for (const cf::Row& row : rows) {
        const double amount = ForDrawing(row.amount);
        const auto add = [&](int period, bool gap) {
            places.push_back({period, amount, gap, period == first && !gap, row.amount});
        };
        if (row.count <= kLongRun) {
            for (int k = 0; k < row.count; ++k) add(first + k, false);
        } else {
            add(first, false);
            add(first + 1, false);
            add(first + 2, true);
            add(first + row.count - 1, false);
        }
        first += row.count;
    }
    return places;
}

}  // namespace

CashFlowPicture::CashFlowPicture(QWidget* parent)
    : PictureBox([this](QPainter& p, const QRectF& area) { Paint(p, area); }, QSize(320, 180),
                 parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QSize CashFlowPicture::sizeHint() const { return QSize(320, 180); }
QSize CashFlowPicture::minimumSizeHint() const { return QSize(160, 100); }

QImage CashFlowPicture::Image() const
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = contentsRect().size();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    Paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
}

void CashFlowPicture::CopyToClipboard() const { QGuiApplication::clipboard()->setImage(Image()); }

void CashFlowPicture::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuPicture"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("図をコピー(&C)"));
    copy->setObjectName(QStringLiteral("mnuCopyPicture"));
    connect(copy, &QAction::triggered, this, &CashFlowPicture::CopyToClipboard);
    menu->popup(event->globalPos());
}

FlowPicture::FlowPicture(QWidget* parent) : CashFlowPicture(parent)
{
    setObjectName(QStringLiteral("picFlow"));
    SetRows({});
}

void FlowPicture::SetRows(std::vector<cf::Row> rows)
{
    m_rows = std::move(rows);
    QString description =
        QStringLiteral("キャッシュフロー図。上向きの矢印が収入、下向きの矢印が支出です。");
    if (!m_rows.empty()) {
        description +=
            QStringLiteral("期 %1 の %2 行の金額を示します。")
                .arg(FromUtf8(cf::PeriodsText(0, static_cast<int>(cf::TotalPeriods(m_rows)))))
                .arg(m_rows.size());
    }
    setAccessibleDescription(description);
    update();
}

void FlowPicture::Paint(QPainter& p, const QRectF& area) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    const QFont font = LabelFont(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal labelHeight = metrics.height();
    const QRectF plot = area.adjusted(10, labelHeight + 4, -14, -(labelHeight + 6));

    const std::vector<Slot> places = SlotsOf(m_rows);
    double up = 0, down = 0;
    for (const Slot& s : places) {
        up = std::max(up, s.amount);
        down = std::max(down, -s.amount);
    }
    const double total = up + down;
    // On the middle of a row of device pixels, so that the axis is sharp.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const qreal axisY =
        (std::floor((total > 0 ? plot.top() + plot.height() * (up / total) : plot.center().y()) *
                    ratio) +
         0.5) /
        ratio;
    const qreal scale = total > 0 ? plot.height() / total : 0;

    // The time axis, pointing on.
    QPen axisPen(kAxis, 1.0);
    axisPen.setCosmetic(true);
    p.setPen(axisPen);
    p.setBrush(kAxis);
    p.drawLine(QPointF(area.left() + 4, axisY), QPointF(area.right() - 6, axisY));
    p.drawPolygon(QPolygonF{QPointF(area.right() - 2, axisY), QPointF(area.right() - 8, axisY - 3),
                            QPointF(area.right() - 8, axisY + 3)});
    if (places.empty()) {
        p.restore();
        return;
    }

    const qreal step = plot.width() / static_cast<qreal>(places.size());
    const qreal head = std::clamp(step * 0.45, 1.0, 6.0);
    qreal lastPeriodLabel = -1e9;
    qreal lastAmountLabel = -1e9;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Slot& s = places[k];
        const qreal x = plot.left() + step * (static_cast<qreal>(k) + 0.5);
        if (s.gap) {
            // The break of a long run: two slanted strokes across the axis, where
            // there is room for them between the arrows.
            if (step < 6) continue;
            p.setPen(QPen(kAxis, 1.2));
            for (qreal dx : {-2.0, 2.0})
                p.drawLine(QPointF(x + dx - 2, axisY + 5), QPointF(x + dx + 2, axisY - 5));
            continue;
        }
        const bool receipt = s.amount > 0;
        const qreal length = std::abs(s.amount) * scale;
        const QColor colour = receipt ? kReceipt : kPayment;
        if (length > 0) {
            const qreal direction = receipt ? -1 : 1;
            const QPointF tip(x, axisY + direction * length);
            p.setPen(QPen(colour, std::clamp(step * 0.25, 0.6, 2.0), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(x, axisY),
                       tip - QPointF(0, direction * std::min(head, length) * 0.8));
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            DrawArrowHead(p, tip, direction, std::min(head, length));
        }
        // The periods where rows begin and the last one, where there is room.
        const bool last = k + 1 == places.size();
        if (s.rowStart || last || (k > 0 && places[k - 1].gap)) {
            const QString label = FromUtf8(cf::PeriodsText(s.period, 1));
            const qreal width = metrics.horizontalAdvance(label);
            if ((s.amount < 0 ? x + 3 : x - width / 2) > lastPeriodLabel + 3) {
                // Below the axis; beside a payment's arrow, which goes down there.
                const qreal left = s.amount < 0 ? x + 3 : x - width / 2;
                p.setPen(kAxis);
                p.drawText(QPointF(left, axisY + 2 + metrics.ascent()), label);
                lastPeriodLabel = left + width;
            }
        }
        // Each row's amount at its first arrow's tip, where there is room.
        if (s.rowStart && length > 0) {
            const QString label = FromUtf8(cf::DecimalToText(s.value));
            const qreal width = metrics.horizontalAdvance(label);
            const qreal left = std::clamp(x - width / 2, area.left() + 2, area.right() - width - 2);
            if (left > lastAmountLabel + 4) {
                p.setPen(colour);
                const qreal y = receipt ? axisY - length - 3 - metrics.descent()
                                        : axisY + length + 2 + metrics.ascent();
                p.drawText(QPointF(left, y), label);
                lastAmountLabel = left + width;
            }
        }
    }
    p.restore();
}

ProfilePicture::ProfilePicture(QWidget* parent) : CashFlowPicture(parent)
{
    setObjectName(QStringLiteral("picProfile"));
    Clear();
}

void ProfilePicture::Clear()
{
    m_shown = false;
    m_rows.clear();
    m_results = {};
    setAccessibleDescription(
        QStringLiteral("正味現価の図。計　算のあと、利率に対する正味現価と内部収益率を示します。"));
    update();
}

void ProfilePicture::SetProfile(std::vector<cf::Row> rows, const cf::Results& results,
                                const cf::Decimal& rate, const QString& rateText)
{
    m_shown = true;
    m_rows = std::move(rows);
    m_results = results;
    m_rate = ForDrawing(rate);
    m_rateText = rateText;
    QString description = QStringLiteral("正味現価の図。利率に対する正味現価の曲線と 0 の線、");
    if (m_results.everyRate) {
        description += QStringLiteral("正味現価はどの利率でも 0 です。");
    } else if (results.irrUnproven) {
        description += QStringLiteral("内部収益率は示していません。");
    } else if (m_results.irr.empty()) {
        description += QStringLiteral("内部収益率はありません。");
    } else {
        QStringList texts;
        for (const cf::RateOfReturn& root : m_results.irr) texts << FromUtf8(root.text);
        description += QStringLiteral("内部収益率 %1 の印、").arg(texts.join(QStringLiteral("、")));
    }
    description += QStringLiteral("利率（i）%1 の印があります。").arg(rateText);
    setAccessibleDescription(description);
    update();
}

void ProfilePicture::Paint(QPainter& p, const QRectF& area) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    if (!m_shown) {
        p.restore();
        return;
    }
    const QFont font = LabelFont(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal labelHeight = metrics.height();
    const QRectF plot = area.adjusted(8, labelHeight + 6, -8, -(labelHeight + 6));

    const cf::ProfileRange range = cf::SuggestProfileRange(m_results, m_rate);
    const double lo = range.low, hi = range.high;
    const auto xOf = [&](double r) { return plot.left() + plot.width() * (r - lo) / (hi - lo); };

    // The curve at every device pixel across, its scale from the bulk of
    // its values so that the climb towards −1 does not flatten the rest.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int samples = std::max(2, qRound(plot.width() * ratio) + 1);
    std::vector<double> values(samples);
    for (int k = 0; k < samples; ++k) {
        const double r = lo + (hi - lo) * k / (samples - 1);
        values[k] = m_results.everyRate ? 0.0 : cf::NpvForDrawing(m_rows, r);
    }
    // The height: what the curve reaches between the marked rates, or the
    // typical size of its values where only one rate is marked.
    double markLow = m_rate, markHigh = m_rate;
    for (const cf::RateOfReturn& root : m_results.irr) {
        markLow = std::min(markLow, root.value);
        markHigh = std::max(markHigh, root.value);
    }
    double reach = 0;
    std::vector<double> sizes;
    double vmin = 0, vmax = 0;
    for (int k = 0; k < samples; ++k) {
        if (!std::isfinite(values[k])) continue;
        const double r = lo + (hi - lo) * k / (samples - 1);
        if (r >= markLow && r <= markHigh) reach = std::max(reach, std::abs(values[k]));
        sizes.push_back(std::abs(values[k]));
        vmin = std::min(vmin, values[k]);
        vmax = std::max(vmax, values[k]);
    }
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        reach = std::max(reach, 2 * sizes[sizes.size() / 2]);
    }
    double vlo = std::max(vmin, -1.25 * reach), vhi = std::min(vmax, 1.25 * reach);
    if (vhi - vlo <= 0) {
        vlo = -1;
        vhi = 1;
    }
    const double margin = (vhi - vlo) * 0.08;
    vlo -= margin;
    vhi += margin;
    const auto yOf = [&](double v) {
        return plot.bottom() - plot.height() * (v - vlo) / (vhi - vlo);
    };
    // The zero line on the middle of a row of device pixels, one pixel thick, so it is sharp.
    const qreal zeroY = (std::floor(yOf(0) * ratio) + 0.5) / ratio;

    QPen zeroPen(kZeroLine, 1.0);
    zeroPen.setCosmetic(true);
    p.setPen(zeroPen);
    p.drawLine(QPointF(area.left() + 2, zeroY), QPointF(area.right() - 2, zeroY));

    // Beyond the value range the curve runs out of the plot and is cut at its edge: held at
    // the edge, it would read as values the flows do not have. Far outside, a point is kept a
    // few heights away, which the cut hides, so that the path's numbers stay small.
    const double far = 4 * (vhi - vlo);
    // A value that could not be had in double (not a number) leaves a gap.
    QPainterPath curve;
    bool drawing = false;
    for (int k = 0; k < samples; ++k) {
        if (std::isnan(values[k])) {
            drawing = false;
            continue;
        }
        const QPointF point(plot.left() + plot.width() * k / (samples - 1),
                            yOf(std::clamp(values[k], vlo - far, vhi + far)));
        if (drawing)
            curve.lineTo(point);
        else
            curve.moveTo(point);
        drawing = true;
    }
    p.save();
    p.setClipRect(plot);
    p.setPen(QPen(kCurve, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.restore();

    // The given rate: a dashed line across, its caption at the foot.
    const qreal rateX = xOf(m_rate);
    QPen dashed(kRateMark, 1.0, Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(QPointF(rateX, plot.top()), QPointF(rateX, plot.bottom()));
    const QString rateLabel = QStringLiteral("i = %1").arg(m_rateText);
    p.setPen(kRateMark);
    const qreal rateWidth = metrics.horizontalAdvance(rateLabel);
    p.drawText(
        QPointF(std::clamp(rateX - rateWidth / 2, area.left() + 2, area.right() - rateWidth - 2),
                area.bottom() - metrics.descent() - 2),
        rateLabel);

    // Each rate of return: a ring on the zero line, its text above, or below
    // when the one before took the place above.
    bool above = true;
    qreal lastRight[2] = {-1e9, -1e9};
    for (const cf::RateOfReturn& root : m_results.irr) {
        const qreal x = xOf(root.value);
        p.setPen(QPen(kRootMark, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(x, zeroY), 4, 4);
        const QString label = FromUtf8(root.text);
        const qreal width = metrics.horizontalAdvance(label);
        const qreal left = std::clamp(x - width / 2, area.left() + 2, area.right() - width - 2);
        if (left <= lastRight[above ? 0 : 1] + 3) above = !above;
        const qreal y = above ? area.top() + metrics.ascent() + 2 : zeroY + 8 + metrics.ascent();
        p.drawText(QPointF(left, y), label);
        p.drawLine(QPointF(x, above ? y + metrics.descent() + 1 : zeroY + 5),
                   QPointF(x, above ? zeroY - 5 : y - metrics.ascent()));
        lastRight[above ? 0 : 1] = left + width;
        above = !above;
    }
    p.restore();
}

}  // namespace orvanta::ui
