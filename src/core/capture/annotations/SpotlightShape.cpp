#include "core/capture/annotations/SpotlightShape.h"

#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/ShapeClamps.h"

namespace Ostrane::Core::Capture::Annotations {

SpotlightShape::SpotlightShape(FloatRect rect, float darkness, SpotlightShapeKind shapeKind,
                               std::optional<QRgb> strokeColor, float strokeThickness, float cornerRadius,
                               const QUuid& id)
    : AnnotationShape(id)
    , m_rect(Normalize(rect))
    , m_darkness(ShapeClamps::Between(darkness, 0.0f, 1.0f))
    , m_shapeKind(shapeKind)
    , m_strokeColor(strokeColor.value_or(DefaultStrokeColor))
    , m_strokeThickness(ShapeClamps::Between(strokeThickness, 0.0f, MaxStrokeThickness))
    , m_cornerRadius(ClampCornerRadius(m_rect, cornerRadius))
{}

AnnotationShapePtr SpotlightShape::Clone() const
{
    return std::make_shared<const SpotlightShape>(*this);
}

std::shared_ptr<const SpotlightShape> SpotlightShape::WithRect(const FloatRect& rect) const
{
    return std::make_shared<const SpotlightShape>(rect, m_darkness, m_shapeKind, m_strokeColor, m_strokeThickness,
                                                  m_cornerRadius, Id());
}

std::shared_ptr<const SpotlightShape> SpotlightShape::WithCornerRadius(float cornerRadius) const
{
    return std::make_shared<const SpotlightShape>(m_rect, m_darkness, m_shapeKind, m_strokeColor, m_strokeThickness,
                                                  cornerRadius, Id());
}

std::shared_ptr<const SpotlightShape> SpotlightShape::WithStyle(float darkness, SpotlightShapeKind shapeKind,
                                                                std::optional<QRgb> strokeColor, float strokeThickness,
                                                                std::optional<float> cornerRadius) const
{
    return std::make_shared<const SpotlightShape>(m_rect, darkness, shapeKind, strokeColor, strokeThickness,
                                                  cornerRadius.value_or(m_cornerRadius), Id());
}

FloatRect SpotlightShape::Normalize(const FloatRect& rect)
{
    return RectangleShape::Normalize(rect);
}

float SpotlightShape::ClampCornerRadius(const FloatRect& rect, float radius)
{
    return RectangleShape::ClampCornerRadius(rect, radius);
}

} // namespace Ostrane::Core::Capture::Annotations
