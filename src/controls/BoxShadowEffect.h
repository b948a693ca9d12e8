#pragma once

#include "controls/ImageCore.h"
#include "themes/BoxShadow.h"
#include "themes/CornerRadius.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace Ostrane::Controls {

// Paints the outer box shadows of a rounded box (circular corners) around
// its widget, outside the box, then the widget itself. The box is the
// widget's rectangle unless told (a button paints its box inset or moved),
// and all of it can be painted at an opacity. The blurred shadow images are
// kept for the current shape and the one before.
class BoxShadowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    // The parent is the widget it shadows: its children are looked at for
    // effects of their own.
    explicit BoxShadowEffect(QObject* parent = nullptr);

    void SetShape(const QSizeF& size, const CornerRadius& radii, const BoxShadows& shadows);
    // A box at a place in the widget's coordinates.
    void SetShape(const QRectF& box, const CornerRadius& radii, const BoxShadows& shadows);
    // The widget and its shadows drawn at opacity (1: as they are).
    void SetOpacity(double opacity);
    double Opacity() const { return m_opacity; }

    // Where the box and its shadows are painted against the widget (a
    // card's rise): the widget keeps its place in the layout.
    void SetOffset(const QPointF& offset);
    QPointF Offset() const { return m_offset; }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The blurred image of one shadow for a box of size at the origin, and
    // where its top left lies relative to the box.
    static QImage RenderShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                               qreal devicePixelRatio, QPointF* topLeft);
    // The same image, blurred for a short box whose straight middle is then
    // repeated to the full length: a long card costs the blur of a small
    // one, and boxes of one look share it; recent results are kept. UI
    // thread only (shared caches).
    static QImage StretchedShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                                  qreal devicePixelRatio, QPointF* topLeft);

    // A shadow image cut around its box, and the clear middle the cut leaves.
    struct CutShadow
    {
        QImage Image;
        ImageCore Core;
    };

protected:
    void draw(QPainter* painter) override;

private:
    static QImage MakeStretchedShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                                      qreal devicePixelRatio, QPointF* topLeft);

private:
    struct Layer
    {
        QImage Image;
        QPointF TopLeft;
        // The image as the clip to outside the box leaves it, made where
        // that blends as drawing it through the clip would.
        CutShadow Clipped;
        bool ClippedAntialiased = false;
    };

    // The images of one shape at one device pixel ratio.
    struct Shape
    {
        QSizeF Size;
        CornerRadius Radii;
        BoxShadows Shadows;
        QList<Layer> Layers;
        qreal LayersRatio = 0;
    };

    QPointF m_boxAt;
    double m_opacity = 1;
    Shape m_shape;
    // The shape before: a box whose width follows a scroll bar shown and
    // hidden again takes it back without blurring and cutting it anew.
    Shape m_previous;
    QPointF m_offset;
};

} // namespace Ostrane::Controls
