#include "core/capture/selection/CaptureEffectSettings.h"

#include "core/capture/selection/SelectionEffects.h"

#include <algorithm>

namespace Ostrane::Core::Capture {

int CaptureEffectSettings::CornerRadiusPx() const
{
    return std::clamp(CaptureCornerRadius, 0, MaxCornerRadius) * CornerRadiusStepPx;
}

int CaptureEffectSettings::StrokeWidthPx() const
{
    return std::clamp(CaptureStrokeWidth, 0, SelectionEffects::StrokeLimit);
}

CardGeometry CaptureEffectSettings::CardGeometryFor(int width, int height) const
{
    return SelectionEffects::CardGeometryOf(CornerRadiusPx(), StrokeWidthPx(), width, height);
}

QImage CaptureEffectSettings::Apply(const QImage& crop) const
{
    return SelectionEffects::Create(crop, CornerRadiusPx(), CaptureShadow, StrokeWidthPx(), CaptureStrokeColor);
}

} // namespace Ostrane::Core::Capture
