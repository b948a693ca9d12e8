#pragma once

#include "core/capture/annotations/AnnotationShape.h"

#include <QRgb>

namespace Ostrane::Core::Capture::Annotations {

// A rectangle or ellipse outline, optionally filled with its own colour.
class RectangleShape final : public AnnotationShape
{
public:
    RectangleShape(FloatRect rect, QRgb color, float thickness, ShapeAnnotationKind shapeKind,
                   AnnotationLineStyle lineStyle, float cornerRadius, float fillOpacity, const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Rectangle; }
    FloatRect Bounds() const override;
    AnnotationShapePtr Clone() const override;

    const FloatRect& Rect() const { return m_rect; }
    QRgb Color() const { return m_color; }
    float Thickness() const { return m_thickness; }
    ShapeAnnotationKind ShapeKind() const { return m_shapeKind; }
    AnnotationLineStyle LineStyle() const { return m_lineStyle; }
    float CornerRadius() const { return m_cornerRadius; }
    float FillOpacity() const { return m_fillOpacity; } // 0: no fill

    std::shared_ptr<const RectangleShape> WithCornerRadius(float cornerRadius) const;
    std::shared_ptr<const RectangleShape> WithFill(float fillOpacity) const;
    std::shared_ptr<const RectangleShape> WithColor(QRgb color) const;
    std::shared_ptr<const RectangleShape> WithThickness(float thickness) const;
    std::shared_ptr<const RectangleShape> WithLineStyle(AnnotationLineStyle lineStyle) const;
    std::shared_ptr<const RectangleShape> WithShapeKind(ShapeAnnotationKind shapeKind) const;

    // Flips a negative width or height, never empties the rectangle.
    static FloatRect Normalize(const FloatRect& rect);
    // 0 for NaN and infinity, else 0 ... half the shorter side.
    static float ClampCornerRadius(const FloatRect& rect, float radius);

private:
    FloatRect m_rect;
    QRgb m_color;
    float m_thickness;
    ShapeAnnotationKind m_shapeKind;
    AnnotationLineStyle m_lineStyle;
    float m_cornerRadius;
    float m_fillOpacity;
};

} // namespace Ostrane::Core::Capture::Annotations
