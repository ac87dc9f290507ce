#include "ui/kit/BoldTextStyle.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

namespace orvanta::ui {

void BoldTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                 const QPalette& palette, bool enabled, const QString& text,
                                 QPalette::ColorRole textRole) const
{
    const QTransform device = painter->deviceTransform();
    const qreal scale = device.m11();
    // Only an even scaling loses emboldening; a rotation or shear keeps Qt's own way.
    const bool scaled = device.type() == QTransform::TxScale && device.m22() == scale &&
                        scale > 1.0 && std::isfinite(scale);
    if (!scaled || painter->font().weight() < QFont::Bold) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    QFont font = painter->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * scale));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    painter->save();
    painter->scale(1 / scale, 1 / scale);
    painter->setFont(font);
    const QRect onDevice(qRound(rect.x() * scale), qRound(rect.y() * scale),
                         qRound(rect.width() * scale), qRound(rect.height() * scale));
    QProxyStyle::drawItemText(painter, onDevice, flags, palette, enabled, text, textRole);
    painter->restore();
}

void UseBoldTextStyle()
{
    // Windows' own platform draws with the system's font engine, which scales glyphs
    // itself: there the style changes nothing at 96 dpi and made bold fainter at 192
    // (measured under Wine).
    if (QGuiApplication::platformName() == QLatin1String("windows")) return;
    if (qobject_cast<BoldTextStyle*>(QApplication::style())) return;
    // The application takes the style; the style takes the one it wraps.
    QApplication::setStyle(new BoldTextStyle(QApplication::style()->name()));
}

}  // namespace orvanta::ui
