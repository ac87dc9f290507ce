#pragma once

#include <QImage>
#include <QPainter>

#include "ui/kit/Pictures.h"

namespace orvanta::ui {

// The concept diagram is on the first frame, and drawing it shapes its texts in two more
// fonts. At a whole-number scale the window draws it once into a cached pixmap and copies
// that; at every other scale it draws it.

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

// Paints the diagram into target: the cached drawing when it fits exactly, else drawn.
void PaintConceptPicture(QPainter& p, const QRectF& target);

}  // namespace orvanta::ui
