#include "controls/StrokeGlow.h"

#include "core/capture/annotations/GaussianBlurHelper.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

using Core::Capture::Annotations::GaussianBlurHelper;

namespace {

// Blurs one rectangle of the glow from the unblurred mask, with enough of
// its surroundings that the cut edges read true pixels.
void BlurArea(const QImage& mask, QImage& glow, const QRect& area, double sigma)
{
    if (area.isEmpty())
        return;
    const int margin = GaussianBlurHelper::KernelRadius(sigma) + 2;
    const QRect widened = area.adjusted(-margin, -margin, margin, margin).intersected(mask.rect());
    QImage part = mask.copy(widened);
    GaussianBlurHelper::ApplyGaussianBlurDirect(part, sigma);
    QPainter painter(&glow);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), part, area.translated(-widened.topLeft()));
}

} // namespace

StrokeGlow::Glow StrokeGlow::Mask(const QPolygonF& outline, const QColor& colour, double width, double sigma)
{
    Glow glow;
    if (outline.size() < 3 || !(width > 0) || !std::isfinite(width) || !std::isfinite(sigma))
        return glow;
    const double reach = width / 2 + GaussianBlurHelper::KernelRadius(sigma) + 2;
    const QRect bounds = outline.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    // Straight alpha with the colour everywhere: blurring mixes only alpha.
    QImage alpha(bounds.size(), QImage::Format_Alpha8);
    if (alpha.isNull())
        return glow;
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-bounds.topLeft());
        QPainterPath path;
        path.addPolygon(outline);
        path.closeSubpath();
        painter.strokePath(path, QPen(QColor(0, 0, 0, colour.alpha()), width));
    }
    glow.Pixels = QImage(bounds.size(), QImage::Format_ARGB32);
    const QRgb rgb = colour.rgb() & 0x00FFFFFF;
    for (int y = 0; y < bounds.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(glow.Pixels.scanLine(y));
        for (int x = 0; x < bounds.width(); ++x)
            out[x] = rgb | (QRgb(in[x]) << 24);
    }
    glow.Origin = bounds.topLeft();
    return glow;
}

StrokeGlow::Glow StrokeGlow::RenderWhole(const QPolygonF& outline, const QColor& colour, double width, double sigma)
{
    Glow glow = Mask(outline, colour, width, sigma);
    if (glow.Pixels.isNull())
        return glow;
    GaussianBlurHelper::ApplyGaussianBlurDirect(glow.Pixels, sigma);
    glow.Pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
    return glow;
}

StrokeGlow::Glow StrokeGlow::Render(const QPolygonF& outline, const QColor& colour, double width, double sigma)
{
    Glow glow = Mask(outline, colour, width, sigma);
    if (glow.Pixels.isNull())
        return glow;
    // A pixel deeper inside than the outline reaches stays clear: only the
    // four strips around such an inner rectangle are blurred. How deep the
    // outline reaches in is how far its points lie from the nearest side of
    // its box, plus a little for the chords between them.
    const QRectF box = outline.boundingRect();
    double depth = 0;
    for (const QPointF& p : outline) {
        const double dx = std::min(p.x() - box.left(), box.right() - p.x());
        const double dy = std::min(p.y() - box.top(), box.bottom() - p.y());
        depth = std::max(depth, std::min(dx, dy));
    }
    const double keep = depth + 2 + width / 2 + 2 * (GaussianBlurHelper::KernelRadius(sigma) + 2);
    const QRect inner =
        box.translated(-glow.Origin).adjusted(keep, keep, -keep, -keep).toAlignedRect().adjusted(1, 1, -1, -1);
    if (inner.width() < 1 || inner.height() < 1) {
        GaussianBlurHelper::ApplyGaussianBlurDirect(glow.Pixels, sigma);
        glow.Pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
        return glow;
    }
    const QImage mask = glow.Pixels;
    const QRect all = mask.rect();
    BlurArea(mask, glow.Pixels, QRect(0, 0, all.width(), inner.top()), sigma);
    BlurArea(mask, glow.Pixels, QRect(0, inner.bottom() + 1, all.width(), all.height() - inner.bottom() - 1), sigma);
    BlurArea(mask, glow.Pixels, QRect(0, inner.top(), inner.left(), inner.height()), sigma);
    BlurArea(mask, glow.Pixels, QRect(inner.right() + 1, inner.top(), all.width() - inner.right() - 1, inner.height()),
             sigma);
    glow.Pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
    return glow;
}

} // namespace Ostrane::Controls
