#include "core/capture/annotations/StrokeShape.h"

#include "core/capture/annotations/BrushRasterizer.h"
#include "core/capture/annotations/ShapeClamps.h"

namespace Ostrane::Core::Capture::Annotations {

namespace {

FloatRect StrokeBounds(const QList<StrokePoint>& points, float thickness)
{
    if (points.isEmpty())
        return {};
    // The rasteriser never colours farther out.
    return BoundingBoxOf(points).Inflated(BrushRasterizer::GetSupportRadiusPx(thickness));
}

} // namespace

StrokeShape::StrokeShape(QList<StrokePoint> points, QRgb color, float thickness, BrushProfile profile,
                         AnnotationLineStyle lineStyle, const QUuid& id)
    : AnnotationShape(id)
    , m_points(std::move(points))
    , m_color(color)
    , m_thickness(ShapeClamps::AtLeast(thickness, 1.0f))
    , m_profile(profile)
    , m_lineStyle(lineStyle)
    , m_bounds(StrokeBounds(m_points, m_thickness))
{}

AnnotationShapePtr StrokeShape::Clone() const
{
    return std::make_shared<const StrokeShape>(*this);
}

std::shared_ptr<const StrokeShape> StrokeShape::WithColor(QRgb color) const
{
    return std::make_shared<const StrokeShape>(m_points, color, m_thickness, m_profile, m_lineStyle, Id());
}

std::shared_ptr<const StrokeShape> StrokeShape::Translate(float dx, float dy) const
{
    if (dx == 0 && dy == 0)
        return Self<StrokeShape>();
    QList<StrokePoint> moved;
    moved.reserve(m_points.size());
    for (const StrokePoint& p : m_points)
        moved.append({p.X + dx, p.Y + dy, p.T});
    return std::make_shared<const StrokeShape>(std::move(moved), m_color, m_thickness, m_profile, m_lineStyle, Id());
}

} // namespace Ostrane::Core::Capture::Annotations
