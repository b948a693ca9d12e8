#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/capture/annotations/CounterStyleSettings.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// The style of one drawing gesture, as a toolbar (or a host without one)
// hands it to the editing classes. Immutable; equal values hash alike.
class AnnotationGestureSettings
{
public:
    // The fields in their fixed order, which the text form and the equality
    // follow.
    struct Fields
    {
        QRgb Color = 0;
        float Thickness = 0;
        Core::Capture::Annotations::BrushProfile Brush;
        Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle{};
        Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle{};
        float ArrowScale = 1;
        Core::Capture::Annotations::ShapeAnnotationKind ShapeKind{};
        Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle{};
        Core::Capture::Annotations::BlurMode BlurMode{};
        int BlurLevel = 0;
        float Darkness = 0;
        Core::Capture::Annotations::SpotlightShapeKind SpotlightKind{};
        float SpotlightThickness = 0;
        float CornerRadius = 0;
        float ShapeFillOpacity = 0;
        float CounterRadius = 0;
        std::optional<Core::Capture::Annotations::CounterStyleSettings> Counter;
        float EraserDiameter = 0;
        float VelocityScale = 1;
        Core::Capture::Annotations::EraserGestureMode EraserMode{};
    };

    explicit AnnotationGestureSettings(const Fields& fields)
        : m_fields(fields)
    {}

    // What a host without a toolbar draws with.
    static AnnotationGestureSettings Fallback(float arrowScale, float velocityScale);

    const Fields& Values() const { return m_fields; }

    QRgb Color() const { return m_fields.Color; }
    float Thickness() const { return m_fields.Thickness; }
    const Core::Capture::Annotations::BrushProfile& Brush() const { return m_fields.Brush; }
    Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle() const { return m_fields.BrushLineStyle; }
    Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle() const { return m_fields.ArrowStyle; }
    float ArrowScale() const { return m_fields.ArrowScale; }
    Core::Capture::Annotations::ShapeAnnotationKind ShapeKind() const { return m_fields.ShapeKind; }
    Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle() const { return m_fields.ShapeLineStyle; }
    Core::Capture::Annotations::BlurMode BlurMode() const { return m_fields.BlurMode; }
    int BlurLevel() const { return m_fields.BlurLevel; }
    float Darkness() const { return m_fields.Darkness; }
    Core::Capture::Annotations::SpotlightShapeKind SpotlightKind() const { return m_fields.SpotlightKind; }
    float SpotlightThickness() const { return m_fields.SpotlightThickness; }
    float CornerRadius() const { return m_fields.CornerRadius; }
    float ShapeFillOpacity() const { return m_fields.ShapeFillOpacity; }
    float CounterRadius() const { return m_fields.CounterRadius; }
    const std::optional<Core::Capture::Annotations::CounterStyleSettings>& Counter() const { return m_fields.Counter; }
    float EraserDiameter() const { return m_fields.EraserDiameter; }
    float VelocityScale() const { return m_fields.VelocityScale; }
    Core::Capture::Annotations::EraserGestureMode EraserMode() const { return m_fields.EraserMode; }

    // "AnnotationGestureSettings { Color = #FFFF0000, Thickness = 4, ... }".
    QString ToString() const;

    // Floats compare by value, with NaN equal to NaN.
    friend bool operator==(const AnnotationGestureSettings& a, const AnnotationGestureSettings& b);

private:
    Fields m_fields;
};

size_t qHash(const AnnotationGestureSettings& settings, size_t seed = 0);

} // namespace Ostrane::Services
