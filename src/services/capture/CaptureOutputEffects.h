#pragma once

#include "core/capture/selection/WatermarkConfig.h"

#include <QRgb>

#include <optional>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Services {

// The finish of one output image as read at completion: corner radius and
// stroke in pixels, shadow, stroke colour and the overlay's watermark.
struct CaptureOutputEffects
{
    static constexpr QRgb DefaultStrokeColor = 0xFF4219F2u;

    int CornerRadiusPx = 0;
    bool Shadow = false;
    int StrokeWidthPx = 0;
    QRgb StrokeColor = DefaultStrokeColor;
    std::optional<Core::Capture::WatermarkConfig> Watermark;

    // The settings' effects; a free-form selection keeps only the stroke colour.
    static CaptureOutputEffects FromSettings(const Core::AppSettings& settings, bool freeFormPath,
                                             std::optional<Core::Capture::WatermarkConfig> watermark);

    // Pixels the effects add on each side of the crop.
    int EffectMargin() const;
    bool AnyEffect() const { return CornerRadiusPx > 0 || StrokeWidthPx > 0 || Shadow; }
    // The clipboard gets its alpha forms only for rounded corners or a shadow.
    bool WantsAlphaClipboard() const { return CornerRadiusPx >= 1 || Shadow; }

    // The margin a sticker window keeps around its content for its shadow:
    // round(dpi x 16) px, saturated to the int range.
    static int StickerShadowMargin(double dpiScale);
};

} // namespace Ostrane::Services
