#pragma once

#include "core/capture/selection/CardGeometry.h"

#include <QImage>

namespace Ostrane::Core::Capture {

// The output-image effect settings a capture is finished with, by their
// setting names, and how they turn into the arguments of SelectionEffects.
struct CaptureEffectSettings
{
    static constexpr int CornerRadiusStepPx = 4;
    static constexpr int MaxCornerRadius = 50;

    int CaptureCornerRadius = 0; // in steps of CornerRadiusStepPx
    bool CaptureShadow = false;
    int CaptureStrokeWidth = 0;
    QRgb CaptureStrokeColor = 0xFF4219F2u;

    int CornerRadiusPx() const;
    int StrokeWidthPx() const;
    CardGeometry CardGeometryFor(int width, int height) const;
    // The finished card of a rectangular crop, or a null image when no
    // effect is on (the crop is then used as it is).
    QImage Apply(const QImage& crop) const;
};

} // namespace Ostrane::Core::Capture
