#pragma once

#include <QFrame>
#include <QIcon>
#include <QSize>

#include <functional>

class QPainter;
class QPaintEvent;
class QRectF;

namespace orvanta::ui {

// The pictures are drawn, not loaded, so they stay sharp at any display scale. Each painter
// works in the picture's own pixel grid and scales it to the target rectangle.

inline constexpr QSize kConceptPictureSize{235, 350};
inline constexpr QSize kAppIconPictureSize{32, 32};
inline constexpr QSize kAboutPictureSize{32, 32};

// Read by screen readers in place of the concept diagram (UTF-8).
inline constexpr char kConceptDescription[] =
    "概念図。三つの価値、現価・年価・終価と、その時間の上での関係を示します。"
    "現価は期間 0 の時点の価値、年価は毎期の価値、終価は期間 n の時点の価値で、"
    "三つは矢印のとおり互いに変換できます。";

// The concept diagram of the main window: the three values as blocks joined by conversion
// arrows, and below them the values over the periods 0 to n.
void PaintConceptDiagram(QPainter& p, const QRectF& target);

// The window icon: the short name "orv" in bold blue on a transparent ground.
void PaintAppIcon(QPainter& p, const QRectF& target);

// An icon that paints PaintAppIcon afresh for every size and device pixel ratio.
QIcon AppIcon();

// The picture of the About window: a small building with two floating slabs.
void PaintAboutPicture(QPainter& p, const QRectF& target);

// A picture box with a sunken 2-pixel border that sizes itself to its picture.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    PictureBox(Painter paint, QSize pictureSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_paint;
    QSize m_pictureSize;
};

}  // namespace orvanta::ui
