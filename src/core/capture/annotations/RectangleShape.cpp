#include "core/capture/annotations/RectangleShape.h"

#include "core/capture/annotations/ShapeClamps.h"

#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

RectangleShape::RectangleShape(FloatRect rect, QRgb color, float thickness, ShapeAnnotationKind shapeKind,
                               AnnotationLineStyle lineStyle, float cornerRadius, float fillOpacity, const QUuid& id)
    : AnnotationShape(id)
    , m_rect(Normalize(rect))
    , m_color(color)
    , m_thickness(ShapeClamps::AtLeast(thickness, 1.0f))
    , m_shapeKind(shapeKind)
    , m_lineStyle(lineStyle)
    , m_cornerRadius(ClampCornerRadius(m_rect, cornerRadius))
    , m_fillOpacity(ShapeClamps::Between(fillOpacity, 0.0f, 1.0f))
{}

FloatRect RectangleShape::Bounds() const
{
    return m_rect.Inflated(m_thickness / 2);
}

AnnotationShapePtr RectangleShape::Clone() const
{
    return std::make_shared<const RectangleShape>(*this);
}

std::shared_ptr<const RectangleShape> RectangleShape::WithCornerRadius(float cornerRadius) const
{
    return std::make_shared<const RectangleShape>(m_rect, m_color, m_thickness, m_shapeKind, m_lineStyle, cornerRadius,
                                                  m_fillOpacity, Id());
}

std::shared_ptr<const RectangleShape> RectangleShape::WithFill(float fillOpacity) const
{
    return std::make_shared<const RectangleShape>(m_rect, m_color, m_thickness, m_shapeKind, m_lineStyle,
                                                  m_cornerRadius, fillOpacity, Id());
}

std::shared_ptr<const RectangleShape> RectangleShape::WithColor(QRgb color) const
{
    return std::make_shared<const RectangleShape>(m_rect, color, m_thickness, m_shapeKind, m_lineStyle, m_cornerRadius,
                                                  m_fillOpacity, Id());
}

std::shared_ptr<const RectangleShape> RectangleShape::WithThickness(float thickness) const
{
    return std::make_shared<const RectangleShape>(m_rect, m_color, thickness, m_shapeKind, m_lineStyle, m_cornerRadius,
                                                  m_fillOpacity, Id());
}

std::shared_ptr<const RectangleShape> RectangleShape::WithLineStyle(AnnotationLineStyle lineStyle) const
{
    return std::make_shared<const RectangleShape>(m_rect, m_color, m_thickness, m_shapeKind, lineStyle, m_cornerRadius,
                                                  m_fillOpacity, Id());
}

std::shared_ptr<const RectangleShape> RectangleShape::WithShapeKind(ShapeAnnotationKind shapeKind) const
{
    return std::make_shared<const RectangleShape>(m_rect, m_color, m_thickness, shapeKind, m_lineStyle, m_cornerRadius,
                                                  m_fillOpacity, Id());
}

FloatRect RectangleShape::Normalize(const FloatRect& rect)
{
    const float left = std::min(rect.X, rect.X + rect.Width);
    const float top = std::min(rect.Y, rect.Y + rect.Height);
    const float right = std::max(rect.X, rect.X + rect.Width);
    const float bottom = std::max(rect.Y, rect.Y + rect.Height);
    return FloatRect::FromEdges(left, top, right, bottom);
}

float RectangleShape::ClampCornerRadius(const FloatRect& rect, float radius)
{
    if (!std::isfinite(radius))
        return 0;
    return std::clamp(radius, 0.0f, std::max(0.0f, std::min(rect.Width, rect.Height) / 2));
}

} // namespace Ostrane::Core::Capture::Annotations
