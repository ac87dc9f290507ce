#include "ui/kit/ConceptPicture.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QString>

namespace orvanta::ui {

void PaintConceptPicture(QPainter& p, const QRectF& target)
{
    const QTransform t = p.deviceTransform();
    const QPointF corner = t.map(target.topLeft());
    const int scale = qRound(t.m11());
    const bool exact = t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() == scale &&
                       scale >= 1 && target.size() == QSizeF(kConceptPictureSize) &&
                       corner == QPointF(corner.toPoint());
    if (!exact) {
        PaintConceptDiagram(p, target);
        return;
    }
    // Drawn once per scale: the texts are shaped in two more fonts, and the window repaints
    // the box whenever it is uncovered.
    const QString key = QStringLiteral("orvanta-concept-%1x").arg(scale);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(RenderConceptDiagram(scale));
        QPixmapCache::insert(key, pixmap);
    }
    p.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

}  // namespace orvanta::ui
