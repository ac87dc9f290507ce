#pragma once

#include <QProxyStyle>

namespace orvanta::ui {

// The toolkit's style, except that bold captions on a scaled screen are drawn
// at the screen's own size.
//
// Where the Gothic has no bold face, FreeType emboldens the outline by a
// 24th of the em. A scaled screen gets glyphs of the unscaled font enlarged by
// a transformation, and the emboldening is still measured on the unscaled em:
// at 2× the strokes gain half of what they gain at 1×. A font of the device
// pixel size, drawn without the scaling, gains the full amount.
class BoldTextStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

// Makes BoldTextStyle the application's style, once, where Qt's FreeType engine
// draws the text. Needs the application object and no window yet.
void UseBoldTextStyle();

}  // namespace orvanta::ui
