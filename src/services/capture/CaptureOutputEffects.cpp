#include "services/capture/CaptureOutputEffects.h"

#include "base/util/Numeric.h"
#include "core/capture/selection/CaptureEffectSettings.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/settings/AppSettings.h"

namespace Ostrane::Services {

CaptureOutputEffects CaptureOutputEffects::FromSettings(const Core::AppSettings& settings, bool freeFormPath,
                                                        std::optional<Core::Capture::WatermarkConfig> watermark)
{
    Core::Capture::CaptureEffectSettings stored;
    stored.CaptureCornerRadius = settings.CaptureCornerRadius;
    stored.CaptureShadow = settings.CaptureShadow;
    stored.CaptureStrokeWidth = settings.CaptureStrokeWidth;
    CaptureOutputEffects effects;
    effects.StrokeColor = static_cast<QRgb>(settings.CaptureStrokeColor);
    effects.Watermark = std::move(watermark);
    if (!freeFormPath) {
        effects.CornerRadiusPx = stored.CornerRadiusPx();
        effects.Shadow = stored.CaptureShadow;
        effects.StrokeWidthPx = stored.StrokeWidthPx();
    }
    return effects;
}

int CaptureOutputEffects::EffectMargin() const
{
    return (StrokeWidthPx >= 1 ? StrokeWidthPx + 1 : 0) + (Shadow ? Core::Capture::SelectionEffects::ShadowMargin : 0);
}

int CaptureOutputEffects::StickerShadowMargin(double dpiScale)
{
    return Core::SaturatingRoundToInt(dpiScale * 16.0);
}

} // namespace Ostrane::Services
