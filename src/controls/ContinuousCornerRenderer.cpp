#include "controls/ContinuousCornerRenderer.h"

#include "controls/ContinuousCorners.h"
#include "controls/RecentValues.h"

#include <algorithm>
#include <utility>

namespace Ostrane::Controls {

namespace {

struct GeometryKey
{
    double Width = 0;
    double Height = 0;
    CornerRadius Radii;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    // Exact comparison: QSizeF and QMarginsF compare fuzzily.
    friend bool operator==(const GeometryKey&, const GeometryKey&) = default;
};

// The fill and the ring of one box.
std::pair<QPainterPath, QPainterPath> Build(const QSizeF& size, const CornerRadius& radii, const QMarginsF& thickness)
{
    const QRectF outer(0, 0, size.width(), size.height());
    QPainterPath fill = ContinuousCorners::Create(outer, radii);

    QPainterPath border;
    border.setFillRule(Qt::OddEvenFill);
    ContinuousCorners::Write(border, outer, radii);
    const QRectF inner = outer.marginsRemoved(thickness);
    if (inner.width() > 0 && inner.height() > 0) {
        // Each inner corner gives up the thicker of the two borders meeting there.
        const double l = thickness.left();
        const double t = thickness.top();
        const double r = thickness.right();
        const double b = thickness.bottom();
        const CornerRadius innerRadii(
            std::max(0.0, radii.TopLeft - std::max(l, t)), std::max(0.0, radii.TopRight - std::max(t, r)),
            std::max(0.0, radii.BottomRight - std::max(r, b)), std::max(0.0, radii.BottomLeft - std::max(l, b)));
        ContinuousCorners::Write(border, inner, innerRadii);
    }
    return {std::move(fill), std::move(border)};
}

} // namespace

bool ContinuousCornerRenderer::Matches(const QSizeF& size, const CornerRadius& radii, const QMarginsF& thickness) const
{
    // Exact comparison: QSizeF and QMarginsF compare fuzzily.
    return m_built && m_size.width() == size.width() && m_size.height() == size.height() && m_radii == radii &&
           m_thickness.left() == thickness.left() && m_thickness.top() == thickness.top() &&
           m_thickness.right() == thickness.right() && m_thickness.bottom() == thickness.bottom();
}

const QPainterPath& ContinuousCornerRenderer::Outline(const QSizeF& size, const CornerRadius& radii,
                                                      const QMarginsF& thickness)
{
    if (Matches(size, radii, thickness))
        return m_fill;

    m_built = true;
    m_size = size;
    m_radii = radii;
    m_thickness = thickness;
    ++m_buildCount;
    m_fillImage.Reset();
    m_borderImage.Reset();

    // The rows of a list are boxes of one size: one geometry serves them all.
    thread_local RecentValues<GeometryKey, std::pair<QPainterPath, QPainterPath>> shared(32);
    const GeometryKey key{size.width(),      size.height(),     radii, thickness.left(), thickness.top(),
                          thickness.right(), thickness.bottom()};
    std::tie(m_fill, m_border) = shared.Get(key, [&] { return Build(size, radii, thickness); });
    return m_fill;
}

} // namespace Ostrane::Controls
