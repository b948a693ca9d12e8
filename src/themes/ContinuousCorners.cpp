#include "themes/ContinuousCorners.h"

#include <algorithm>
#include <limits>

namespace Ostrane::Controls {

namespace {

// Large enough to round any corner fully, small enough that the sum of two
// stays finite.
constexpr double LargestRadius = std::numeric_limits<double>::max() / 4;

// max() also turns -0 and NaN into +0; an infinite radius is the largest that
// fits, not a factor of 0 that would make every radius NaN.
double NonNegative(double value)
{
    return std::min(std::max(0.0, value), LargestRadius);
}

double Ratio(double length, double radii)
{
    return radii > 0 ? length / radii : 1.0;
}

// One corner from its start point: u is the direction of the arriving edge,
// v that of the leaving edge.
void WriteCorner(QPainterPath& path, QPointF start, double r, QPointF u, QPointF v)
{
    const auto at = [&](double a, double b) { return start + a * r * u + b * r * v; };
    path.cubicTo(at(0.3, 0), at(0.6, 0), at(0.8, 0.2));
    path.cubicTo(at(1, 0.4), at(1, 0.7), at(1, 1));
}

} // namespace

CornerRadius ContinuousCorners::FitRadii(const QSizeF& size, const CornerRadius& radii)
{
    const double tl = NonNegative(radii.TopLeft);
    const double tr = NonNegative(radii.TopRight);
    const double br = NonNegative(radii.BottomRight);
    const double bl = NonNegative(radii.BottomLeft);
    const double w = size.width();
    const double h = size.height();
    const double factor = std::min({Ratio(w, tl + tr), Ratio(w, bl + br), Ratio(h, tl + bl), Ratio(h, tr + br), 1.0});
    return {tl * factor, tr * factor, br * factor, bl * factor};
}

QPainterPath ContinuousCorners::Create(const QRectF& rect, const CornerRadius& radii)
{
    QPainterPath path;
    Write(path, rect, radii);
    return path;
}

void ContinuousCorners::Write(QPainterPath& path, const QRectF& rect, const CornerRadius& radii)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    if (!(w > 0) || !(h > 0))
        return;

    const CornerRadius r = FitRadii(rect.size(), radii);
    path.moveTo(x + r.TopLeft, y);
    path.lineTo(x + w - r.TopRight, y);
    WriteCorner(path, {x + w - r.TopRight, y}, r.TopRight, {1, 0}, {0, 1});
    path.lineTo(x + w, y + h - r.BottomRight);
    WriteCorner(path, {x + w, y + h - r.BottomRight}, r.BottomRight, {0, 1}, {-1, 0});
    path.lineTo(x + r.BottomLeft, y + h);
    WriteCorner(path, {x + r.BottomLeft, y + h}, r.BottomLeft, {-1, 0}, {0, -1});
    path.lineTo(x, y + r.TopLeft);
    WriteCorner(path, {x, y + r.TopLeft}, r.TopLeft, {0, -1}, {1, 0});
    path.closeSubpath();
}

} // namespace Ostrane::Controls
