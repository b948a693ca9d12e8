#pragma once

#include "core/capture/annotations/AnnotationShape.h"

#include <QRgb>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// A region left bright while everything around it is dimmed.
class SpotlightShape final : public AnnotationShape
{
public:
    static constexpr QRgb DefaultStrokeColor = 0xFFFFD666;
    static constexpr float MaxStrokeThickness = 30.0f;

    SpotlightShape(FloatRect rect, float darkness, SpotlightShapeKind shapeKind, std::optional<QRgb> strokeColor,
                   float strokeThickness, float cornerRadius, const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Spotlight; }
    FloatRect Bounds() const override { return m_rect; }
    AnnotationShapePtr Clone() const override;

    const FloatRect& Rect() const { return m_rect; }
    float Darkness() const { return m_darkness; }
    SpotlightShapeKind ShapeKind() const { return m_shapeKind; }
    QRgb StrokeColor() const { return m_strokeColor; }
    float StrokeThickness() const { return m_strokeThickness; } // 0: no border
    float CornerRadius() const { return m_cornerRadius; }

    // The corner radius is clamped again to the new rectangle.
    std::shared_ptr<const SpotlightShape> WithRect(const FloatRect& rect) const;
    std::shared_ptr<const SpotlightShape> WithCornerRadius(float cornerRadius) const;
    // Without a corner radius the current one is kept.
    std::shared_ptr<const SpotlightShape> WithStyle(float darkness, SpotlightShapeKind shapeKind,
                                                    std::optional<QRgb> strokeColor, float strokeThickness,
                                                    std::optional<float> cornerRadius = std::nullopt) const;

    static FloatRect Normalize(const FloatRect& rect);
    static float ClampCornerRadius(const FloatRect& rect, float radius);

private:
    FloatRect m_rect;
    float m_darkness;
    SpotlightShapeKind m_shapeKind;
    QRgb m_strokeColor;
    float m_strokeThickness;
    float m_cornerRadius;
};

} // namespace Ostrane::Core::Capture::Annotations
