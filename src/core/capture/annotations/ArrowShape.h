#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QRgb>

namespace Ostrane::Core::Capture::Annotations {

// A straight or bent arrow; the shaft follows the quadratic curve
// Start -> Control -> End.
class ArrowShape final : public AnnotationShape
{
public:
    static constexpr float MinScale = 0.2f;
    static constexpr float MaxScale = 4.0f;
    // Renderers draw the arrow bent once Control is this far from the midpoint.
    static constexpr float BendThreshold = 2.0f;

    ArrowShape(FloatPoint start, FloatPoint end, FloatPoint control, QRgb color, float thickness, float scale,
               ArrowAnnotationStyle style, const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Arrow; }
    FloatRect Bounds() const override { return m_bounds; }
    AnnotationShapePtr Clone() const override;

    FloatPoint Start() const { return m_start; }
    FloatPoint End() const { return m_end; }
    FloatPoint Control() const { return m_control; }
    QRgb Color() const { return m_color; }
    float Thickness() const { return m_thickness; }
    float Scale() const { return m_scale; }
    ArrowAnnotationStyle Style() const { return m_style; }

    bool IsBent() const;

    std::shared_ptr<const ArrowShape> WithColor(QRgb color) const;
    std::shared_ptr<const ArrowShape> WithThickness(float thickness) const;
    std::shared_ptr<const ArrowShape> WithStyle(ArrowAnnotationStyle style) const;
    std::shared_ptr<const ArrowShape> WithScale(float scale) const;

private:
    FloatRect ComputeBounds() const;

    FloatPoint m_start;
    FloatPoint m_end;
    FloatPoint m_control;
    QRgb m_color;
    float m_thickness;
    float m_scale;
    ArrowAnnotationStyle m_style;
    FloatRect m_bounds;
};

} // namespace Ostrane::Core::Capture::Annotations
