#pragma once

#include <QImage>

#include <functional>

class QPaintDevice;
class QPainter;
class QPainterPath;
class QPoint;
class QWidget;

namespace Ostrane::Controls {

// How a control paints under a layered opacity (StyledOpacity::ApplyLayered
// on it or an ancestor): its own painting, the painters it opens on itself
// included, goes whole into a transparent picture of its rectangle at the
// opacities that are not layered, and the picture is then drawn at the
// layered ones. Where no other control paints the same pixels this gives
// the very pixels an opacity effect on the layered widget gives, which
// draws everything inside into one picture and that at its opacity, without
// drawing the widget offscreen through QWidget::render. The control owns
// one and routes its redirected(), sharedPainter() and initPainter() here.
// UI thread only.
class OpacityLayer
{
public:
    explicit OpacityLayer(const QWidget* control);
    ~OpacityLayer();
    OpacityLayer(const OpacityLayer&) = delete;
    OpacityLayer& operator=(const OpacityLayer&) = delete;

    // Runs paint, the control's usual painting, through the picture when the
    // control is under a layered opacity, else as it is.
    void Paint(QWidget& control, const std::function<void()>& paint);

    // The picture while it is painted, for the control's redirected().
    QPaintDevice* Redirected(QPoint* offset) const;
    bool IsPainting() const { return m_painting; }
    // For the control's initPainter: its painters start at its styled
    // opacity, within the picture without the layered part.
    void InitPainter(QPainter* painter) const;

    // Whether box and everything shown inside it blend by layers as the box
    // drawn whole would: each shown control inside paints by layers (others
    // paint nothing), none carries an effect or a filled background, and
    // none overlaps another or own, what the box paints itself (in its
    // coordinates); and the pixel ratio is 1. While the box is not shown its
    // content has no places yet and only the kinds count: the box asks again
    // once shown.
    static bool Covers(const QWidget& box, const QPainterPath& own);

private:
    const QWidget* m_control;
    // Painted through the control's painters, which reach it from const
    // redirected().
    mutable QImage m_image;
    bool m_painting = false;
};

} // namespace Ostrane::Controls
