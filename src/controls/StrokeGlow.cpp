#include "controls/StrokeGlow.h"

#include "core/capture/annotations/GaussianBlurHelper.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

using Core::Capture::Annotations::GaussianBlurHelper;

namespace {

bool Drawable(const QPolygonF& outline, double width, double sigma)
{
    return outline.size() >= 3 && width > 0 && std::isfinite(width) && std::isfinite(sigma);
}

} // namespace

void StrokeGlow::Glow::Draw(QPainter& painter) const
{
    for (const Piece& piece : Pieces)
        painter.drawImage(piece.Origin, piece.Pixels);
}

QImage StrokeGlow::Glow::Flatten() const
{
    QImage image(Bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-Bounds.topLeft());
    Draw(painter);
    return image;
}

QRect StrokeGlow::BoundsOf(const QPolygonF& outline, double width, double sigma)
{
    const double reach = width / 2 + GaussianBlurHelper::KernelRadius(sigma) + 2;
    return outline.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

StrokeGlow::Piece StrokeGlow::RenderArea(const QPolygonF& outline, const QColor& colour, double width, double sigma,
                                         const QRect& bounds, const QRect& area)
{
    // The mask with enough of the area's surroundings that its cut edges
    // blur from true pixels.
    const int margin = GaussianBlurHelper::KernelRadius(sigma) + 2;
    const QRect widened = area.adjusted(-margin, -margin, margin, margin).intersected(bounds);
    QImage alpha(widened.size(), QImage::Format_Alpha8);
    if (alpha.isNull())
        return {};
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The whole outline's own pixel grid, whichever part is drawn.
        painter.translate(-widened.topLeft());
        QPainterPath path;
        path.addPolygon(outline);
        path.closeSubpath();
        painter.strokePath(path, QPen(QColor(0, 0, 0, colour.alpha()), width));
    }
    // Straight alpha with the colour everywhere: blurring mixes only alpha.
    QImage glow(widened.size(), QImage::Format_ARGB32);
    const QRgb rgb = colour.rgb() & 0x00FFFFFF;
    for (int y = 0; y < widened.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < widened.width(); ++x)
            out[x] = rgb | (QRgb(in[x]) << 24);
    }
    GaussianBlurHelper::ApplyGaussianBlurDirect(glow, sigma);
    Piece piece{glow.copy(area.translated(-widened.topLeft())), area.topLeft()};
    piece.Pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
    return piece;
}

StrokeGlow::Glow StrokeGlow::RenderWhole(const QPolygonF& outline, const QColor& colour, double width, double sigma)
{
    Glow glow;
    if (!Drawable(outline, width, sigma))
        return glow;
    glow.Bounds = BoundsOf(outline, width, sigma);
    Piece piece = RenderArea(outline, colour, width, sigma, glow.Bounds, glow.Bounds);
    if (!piece.Pixels.isNull())
        glow.Pieces.push_back(std::move(piece));
    return glow;
}

StrokeGlow::Glow StrokeGlow::Render(const QPolygonF& outline, const QColor& colour, double width, double sigma)
{
    Glow glow;
    if (!Drawable(outline, width, sigma))
        return glow;
    glow.Bounds = BoundsOf(outline, width, sigma);
    // A pixel deeper inside than the outline reaches stays clear: only the
    // four strips around such an inner rectangle are made. How deep the
    // outline reaches in is how far its points lie from the nearest side of
    // its box, plus a little for the chords between them.
    const QRectF box = outline.boundingRect();
    double depth = 0;
    for (const QPointF& p : outline) {
        const double dx = std::min(p.x() - box.left(), box.right() - p.x());
        const double dy = std::min(p.y() - box.top(), box.bottom() - p.y());
        depth = std::max(depth, std::min(dx, dy));
    }
    const double keep = depth + 2 + width / 2 + GaussianBlurHelper::KernelRadius(sigma) + 2;
    const QRect inner = box.adjusted(keep, keep, -keep, -keep).toAlignedRect().adjusted(1, 1, -1, -1);
    std::vector<QRect> areas;
    if (inner.width() < 1 || inner.height() < 1) {
        areas.push_back(glow.Bounds);
    } else {
        const QRect& b = glow.Bounds;
        areas.push_back(QRect(QPoint(b.left(), b.top()), QPoint(b.right(), inner.top() - 1)));
        areas.push_back(QRect(QPoint(b.left(), inner.bottom() + 1), QPoint(b.right(), b.bottom())));
        areas.push_back(QRect(QPoint(b.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())));
        areas.push_back(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(b.right(), inner.bottom())));
    }
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        Piece piece = RenderArea(outline, colour, width, sigma, glow.Bounds, area);
        if (!piece.Pixels.isNull())
            glow.Pieces.push_back(std::move(piece));
    }
    return glow;
}

} // namespace Ostrane::Controls
