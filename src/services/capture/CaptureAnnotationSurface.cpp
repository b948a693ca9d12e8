#include "services/capture/CaptureAnnotationSurface.h"

#include "services/capture/CaptureOverlay.h"

#include <algorithm>

namespace Ostrane::Services {

CaptureToolOptions CaptureToolOptions::Read(const CaptureOverlay& overlay)
{
    const AnnotationGestureSettings gesture = overlay.GetAnnotationGestureSettings(1);
    CaptureToolOptions options;
    options.Color = overlay.AnnotationColor();
    options.StrokeThickness = overlay.SelectedStrokeThickness();
    options.Brush = gesture.Brush();
    options.BrushLineStyle = gesture.BrushLineStyle();
    options.ArrowStyle = gesture.ArrowStyle();
    options.ShapeKind = gesture.ShapeKind();
    options.ShapeLineStyle = gesture.ShapeLineStyle();
    options.ShapeCornerRadius = overlay.SelectedShapeCornerRadius();
    options.ShapeFillOpacity = gesture.ShapeFillOpacity();
    options.Blur = overlay.SelectedBlurMode();
    options.BlurUiLevel = overlay.SelectedBlurUiLevel();
    options.SpotlightKind = gesture.SpotlightKind();
    options.SpotlightDarkness = overlay.SelectedSpotlightDarkness();
    options.SpotlightStrokeThickness = overlay.SelectedSpotlightStrokeThickness();
    options.SpotlightCornerRadius = overlay.SelectedSpotlightCornerRadius();
    options.CounterRadius = overlay.SelectedCounterRadius();
    if (gesture.Counter())
        options.Counter = *gesture.Counter();
    options.EraserMode = overlay.EraserMode();
    options.EraserSize = static_cast<float>(overlay.EraserSize());
    return options;
}

float CaptureToolOptions::SelectedStrokeThickness() const
{
    return std::max(1.0f, StrokeThickness);
}

int CaptureToolOptions::SelectedBlurUiLevel() const
{
    return std::clamp(BlurUiLevel, BlurLevelMin, BlurLevelMax);
}

float CaptureToolOptions::SelectedSpotlightDarkness() const
{
    return std::clamp(SpotlightDarkness, 0.0f, 1.0f);
}

float CaptureToolOptions::SelectedSpotlightStrokeThickness() const
{
    return std::max(0.0f, SpotlightStrokeThickness);
}

float CaptureToolOptions::SelectedSpotlightCornerRadius() const
{
    return std::max(0.0f, SpotlightCornerRadius);
}

float CaptureToolOptions::SelectedShapeCornerRadius() const
{
    return std::max(0.0f, ShapeCornerRadius);
}

float CaptureToolOptions::SelectedCounterRadius() const
{
    return std::max(CounterRadiusMin, CounterRadius);
}

} // namespace Ostrane::Services
