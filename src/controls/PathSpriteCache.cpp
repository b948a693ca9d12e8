#include "controls/PathSpriteCache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

void PathSpriteCache::Fill(QPainter& painter, const QPainterPath& geometry, double scale, const QPointF& at,
                           const QColor& color)
{
    if (color.alpha() == 0 || geometry.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Sprite& sprite = Find(geometry, scale, color, ratio);
    const QSizeF size = QSizeF(sprite.Image.size()) / ratio;
    // Smooth sampling keeps a shape that moves by fractions of a pixel gliding.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(at + sprite.Origin, size), sprite.Image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

const PathSpriteCache::Sprite& PathSpriteCache::Find(const QPainterPath& geometry, double scale, const QColor& color,
                                                     qreal pixelRatio)
{
    const QRgb rgba = color.rgba();
    for (const Sprite& sprite : m_sprites) {
        if (sprite.Geometry == &geometry && sprite.Scale == scale && sprite.Color == rgba &&
            sprite.PixelRatio == pixelRatio)
            return sprite;
    }
    if (m_sprites.size() >= MaxSprites)
        m_sprites.removeFirst();

    // A pixel of clear margin around the shape lets its edge blend out.
    const QRectF bounds = QTransform::fromScale(scale, scale).mapRect(geometry.boundingRect());
    const QPointF origin(std::floor(bounds.left()) - 1, std::floor(bounds.top()) - 1);
    const QSize pixels(static_cast<int>(std::ceil((bounds.right() - origin.x() + 1) * pixelRatio)),
                       static_cast<int>(std::ceil((bounds.bottom() - origin.y() + 1) * pixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter sprite(&image);
        sprite.setRenderHint(QPainter::Antialiasing);
        sprite.translate(-origin);
        sprite.scale(scale, scale);
        sprite.fillPath(geometry, color);
    }
    m_sprites.append(Sprite{&geometry, scale, rgba, pixelRatio, std::move(image), origin});
    return m_sprites.last();
}

} // namespace Ostrane::Controls
