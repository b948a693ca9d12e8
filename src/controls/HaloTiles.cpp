#include "controls/HaloTiles.h"

#include "base/util/Numeric.h"
#include "controls/StickerShadowLayer.h"
#include "core/capture/selection/SuperellipseCorners.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::Controls {

namespace {

constexpr double HaloStrength = 0.6;
constexpr double SquareCornerLimit = 0.01;

// A ring's alpha as a byte; 0 ends the stack (no fainter ring follows).
int RingAlpha(int ring, double step, double sigma, int colourAlpha)
{
    const double cdf = StickerShadowLayer::NormalCdf(-(ring + 0.5) * step / sigma);
    const double alpha = Core::RoundHalfEven(cdf * (colourAlpha * HaloStrength));
    if (!std::isfinite(alpha))
        return 0;
    return static_cast<int>(std::clamp(alpha, 0.0, 255.0));
}

} // namespace

int HaloTiles::PadPx(float stroke, float extent)
{
    const int reach = Core::SaturatingTruncateToInt(std::ceil(static_cast<double>(stroke + extent) + 1.5));
    return reach < std::numeric_limits<int>::max() ? reach + 1 : reach;
}

HaloTiles::Tile HaloTiles::Build(float radius, float stroke, float extent, float sigma, QRgb colour)
{
    Tile tile;
    tile.Pad = PadPx(stroke, extent);
    // Also -0 and NaN count as no radius.
    tile.Radius = radius > 0.0f ? Core::SaturatingTruncateToInt(std::ceil(radius)) : 0;
    // An absurd radius or reach leaves a null bitmap rather than overflowing.
    tile.Radius = std::min(tile.Radius, std::numeric_limits<int>::max() - 1 - std::max(tile.Pad, 0));
    tile.Size = tile.Pad + tile.Radius + 1;
    tile.Bitmap = QImage(tile.Size, tile.Size, QImage::Format_ARGB32_Premultiplied);
    if (tile.Bitmap.isNull())
        return tile;
    tile.Bitmap.fill(Qt::transparent);

    // The card reaches far beyond the tile's right and bottom edges.
    const double side = 2.0 * tile.Size + 8.0;
    Core::Capture::SuperellipseCorners::OutlineWithNormals outline;
    if (radius > Core::Capture::SuperellipseCorners::MinRoundRadius)
        outline =
            Core::Capture::SuperellipseCorners::BuildOutlineWithNormals(QRectF(tile.Pad, tile.Pad, side, side), radius);

    QPainter painter(&tile.Bitmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const double step = extent / static_cast<double>(RingCount);
    for (int ring = 0; ring < RingCount; ++ring) {
        const int alpha = RingAlpha(ring, step, sigma, qAlpha(colour));
        if (alpha == 0)
            break;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        AddContour(path, tile.Pad, side, stroke, (ring + 1) * step, outline.Points, outline.Normals);
        AddContour(path, tile.Pad, side, stroke, ring * step, outline.Points, outline.Normals);
        painter.fillPath(path, QColor(qRed(colour), qGreen(colour), qBlue(colour), alpha));
    }
    return tile;
}

void HaloTiles::AddContour(QPainterPath& path, int pad, double side, float stroke, double ringOffset,
                           const QPolygonF& polygon, const QList<QPointF>& normals)
{
    const double outset = stroke + ringOffset;
    if (!polygon.isEmpty() && polygon.size() == normals.size()) {
        QPolygonF grown;
        grown.reserve(polygon.size());
        for (qsizetype i = 0; i < polygon.size(); ++i)
            grown << polygon[i] + outset * normals[i];
        path.addPolygon(grown);
        path.closeSubpath();
        return;
    }
    const QRectF square(pad - outset, pad - outset, side + 2.0 * outset, side + 2.0 * outset);
    const double cornerRadius = std::min(ringOffset, square.width() / 2.0);
    if (cornerRadius <= SquareCornerLimit)
        path.addRect(square);
    else
        path.addRoundedRect(square, cornerRadius, cornerRadius);
}

} // namespace Ostrane::Controls
