#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace Ostrane::Controls {

// Antialiased fills of a few shapes kept as images: filling a curved path
// with antialiasing costs far more than drawing its image, and animated
// scenes draw the same shapes at moving places every frame. An image is
// kept per shape, scale, colour and pixel ratio; the oldest go first.
class PathSpriteCache
{
public:
    static constexpr int MaxSprites = 24;

    // Fills geometry scaled by scale about its origin and moved to at.
    void Fill(QPainter& painter, const QPainterPath& geometry, double scale, const QPointF& at, const QColor& color);
    int Size() const { return static_cast<int>(m_sprites.size()); }

private:
    struct Sprite
    {
        const QPainterPath* Geometry = nullptr;
        double Scale = 1;
        QRgb Color = 0;
        qreal PixelRatio = 1;
        QImage Image;
        QPointF Origin; // top left of the image relative to the shape's origin
    };

    const Sprite& Find(const QPainterPath& geometry, double scale, const QColor& color, qreal pixelRatio);

    QList<Sprite> m_sprites;
};

} // namespace Ostrane::Controls
