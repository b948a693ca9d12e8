#pragma once

#include "themes/CornerRadius.h"

#include <QPainterPath>
#include <QRectF>

namespace Ostrane::Controls {

// Outline of a rectangle whose corners grow out of the straight edges with
// continuous curvature: each corner is two cubic Beziers whose end control
// points lie on the edges, so the curve leaves each edge tangentially. A
// corner of radius r takes r along both of its edges, like a circular arc.
class ContinuousCorners
{
public:
    ContinuousCorners() = delete;

    // One closed figure; an empty path when the rectangle has no area.
    static QPainterPath Create(const QRectF& rect, const CornerRadius& radii);

    // Adds the figure to path (several figures may share one path).
    static void Write(QPainterPath& path, const QRectF& rect, const CornerRadius& radii);

    // The radii the outline is drawn with: negatives become 0, and all four
    // are scaled down together so that neighbouring corners never overlap.
    static CornerRadius FitRadii(const QSizeF& size, const CornerRadius& radii);
};

} // namespace Ostrane::Controls
