#include "core/capture/StickerImageAdjustState.h"

namespace Ostrane::Core::Capture {

StickerImageAdjustState StickerImageAdjustState::RotateClockwise() const
{
    StickerImageAdjustState next = *this;
    next.RotationDeg = (RotationDeg + 90) % 360;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::RotateCounterClockwise() const
{
    StickerImageAdjustState next = *this;
    next.RotationDeg = (RotationDeg + 270) % 360;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::ToggleFlipScreenH() const
{
    StickerImageAdjustState next = *this;
    if (SwapsAxes())
        next.FlipV = !FlipV;
    else
        next.FlipH = !FlipH;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::ToggleFlipScreenV() const
{
    StickerImageAdjustState next = *this;
    if (SwapsAxes())
        next.FlipH = !FlipH;
    else
        next.FlipV = !FlipV;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::ResetGeometry() const
{
    StickerImageAdjustState next = *this;
    next.RotationDeg = 0;
    next.FlipH = false;
    next.FlipV = false;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::WithGrayscale(bool on) const
{
    StickerImageAdjustState next = *this;
    next.Grayscale = on;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::WithInvert(bool on) const
{
    StickerImageAdjustState next = *this;
    next.Invert = on;
    return next;
}

StickerImageAdjustState StickerImageAdjustState::WithBrightness(int percent) const
{
    StickerImageAdjustState next = *this;
    next.BrightnessPct = percent;
    return next;
}

} // namespace Ostrane::Core::Capture
