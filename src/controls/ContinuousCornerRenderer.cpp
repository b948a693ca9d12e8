#include "controls/ContinuousCornerRenderer.h"

#include "controls/ContinuousCorners.h"

#include <algorithm>

namespace Ostrane::Controls {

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

    const QRectF outer(0, 0, size.width(), size.height());
    m_fill = ContinuousCorners::Create(outer, radii);

    m_border = QPainterPath();
    m_border.setFillRule(Qt::OddEvenFill);
    ContinuousCorners::Write(m_border, outer, radii);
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
        ContinuousCorners::Write(m_border, inner, innerRadii);
    }
    return m_fill;
}

} // namespace Ostrane::Controls
