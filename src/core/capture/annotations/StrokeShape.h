#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/capture/annotations/StrokePoint.h"

#include <QList>
#include <QRgb>

namespace Ostrane::Core::Capture::Annotations {

// A freehand brush stroke.
class StrokeShape final : public AnnotationShape
{
public:
    StrokeShape(QList<StrokePoint> points, QRgb color, float thickness, BrushProfile profile,
                AnnotationLineStyle lineStyle, const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Stroke; }
    FloatRect Bounds() const override { return m_bounds; }
    AnnotationShapePtr Clone() const override;

    const QList<StrokePoint>& Points() const { return m_points; }
    QRgb Color() const { return m_color; }
    float Thickness() const { return m_thickness; }
    const BrushProfile& Profile() const { return m_profile; }
    AnnotationLineStyle LineStyle() const { return m_lineStyle; }

    std::shared_ptr<const StrokeShape> WithColor(QRgb color) const;
    // Every point moved, times kept; a zero move gives this very shape.
    std::shared_ptr<const StrokeShape> Translate(float dx, float dy) const;

private:
    QList<StrokePoint> m_points;
    QRgb m_color;
    float m_thickness;
    BrushProfile m_profile;
    AnnotationLineStyle m_lineStyle;
    FloatRect m_bounds;
};

} // namespace Ostrane::Core::Capture::Annotations
