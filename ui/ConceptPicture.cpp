/*
 * Chooses between copying ready-made pixels of the concept diagram and drawing it.
 * PaintConceptPicture works out from the painter's transform whether a copy would land pixel on
 * pixel, and takes a null image from PrerenderedConcept as the sign to draw.
 */
#include "ui/ConceptPicture.h"

#include <utility>

namespace orvanta::ui {

#ifdef ORVANTA_CONCEPT_PIXELS
extern const char kConceptPixels1x[];  // generated: RGB32 rows
extern const char kConceptPixels2x[];
#endif

QImage PrerenderedConcept(qreal scale)
{
#ifdef ORVANTA_CONCEPT_PIXELS
    for (auto [factor, pixels] : {std::pair{1, kConceptPixels1x}, std::pair{2, kConceptPixels2x}}) {
        if (scale != factor) continue;
        const QSize size = kConceptPictureSize * factor;
        // Wraps the pixels in place: nothing is decoded or copied.
        return QImage(reinterpret_cast<const uchar*>(pixels), size.width(), size.height(),
                      4 * size.width(), QImage::Format_RGB32);
    }
#endif
    Q_UNUSED(scale);
    return QImage();
}

void PaintConceptPicture(QPainter& p, const QRectF& target)
{
    const QTransform t = p.deviceTransform();
    const QPointF corner = t.map(target.topLeft());
    // A rotation, uneven scaling, a resized target or a corner between device pixels would make
    // the copy be resampled. A scale of 1.5 can pass this test but matches neither factor, so the
    // diagram is drawn.
    const bool exact = t.type() <= QTransform::TxScale && t.m11() == t.m22() &&
                       target.size() == QSizeF(kConceptPictureSize) &&
                       corner == QPointF(corner.toPoint());
    const QImage image = exact ? PrerenderedConcept(t.m11()) : QImage();
    if (image.isNull()) {
        PaintConceptDiagram(p, target);
    } else {
        p.drawImage(target, image);
    }
}

}  // namespace orvanta::ui
