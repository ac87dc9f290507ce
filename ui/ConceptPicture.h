#pragma once

#include <QImage>
#include <QPainter>

#include "ui/Pictures.h"

namespace orvanta::ui {

// The concept diagram is on the first frame, and drawing it shapes its texts in two more
// fonts. At 1x and 2x the build renders it once (render-concept.cpp); the window then
// copies those pixels, and draws it at every other scale.

// The diagram alone, as a window of this whole-number scale paints it.
inline QImage RenderConceptDiagram(int scale)
{
    QImage image(kConceptPictureSize * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    PaintConceptDiagram(p, QRectF(QPointF(0, 0), QSizeF(kConceptPictureSize)));
    p.end();
    return image;
}

// The build's rendering for this device pixel ratio, or a null image.
QImage PrerenderedConcept(qreal scale);

// Paints the diagram into target: the build's pixels when they fit exactly, else drawn.
void PaintConceptPicture(QPainter& p, const QRectF& target);

}  // namespace orvanta::ui
