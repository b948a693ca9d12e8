#pragma once

namespace Ostrane::Core::Capture {

// One combined adjustment of a sticker picture relative to its baseline: the
// source is mirrored in its own coordinates, then turned clockwise, then the
// colour steps apply (grey, invert, brightness). The default value changes
// nothing. Every operation returns a new state.
class StickerImageAdjustState
{
public:
    constexpr StickerImageAdjustState() = default;
    constexpr StickerImageAdjustState(int rotationDeg, bool flipH, bool flipV, bool grayscale, bool invert,
                                      int brightnessPct)
        : RotationDeg(rotationDeg)
        , FlipH(flipH)
        , FlipV(flipV)
        , Grayscale(grayscale)
        , Invert(invert)
        , BrightnessPct(brightnessPct)
    {}

    // Clockwise, kept at 0, 90, 180 or 270 by the operations below.
    int RotationDeg = 0;
    bool FlipH = false;
    bool FlipV = false;
    bool Grayscale = false;
    bool Invert = false;
    // Beyond -100..100 it acts as the nearer limit.
    int BrightnessPct = 0;

    constexpr bool IsGeometryIdentity() const { return RotationDeg == 0 && !FlipH && !FlipV; }
    constexpr bool IsIdentity() const { return IsGeometryIdentity() && !Grayscale && !Invert && BrightnessPct == 0; }
    constexpr bool SwapsAxes() const { return RotationDeg == 90 || RotationDeg == 270; }

    StickerImageAdjustState RotateClockwise() const;
    StickerImageAdjustState RotateCounterClockwise() const;
    // Mirrors as seen on screen: after a quarter turn the source's other
    // axis lies left-right.
    StickerImageAdjustState ToggleFlipScreenH() const;
    StickerImageAdjustState ToggleFlipScreenV() const;
    StickerImageAdjustState ResetGeometry() const;
    StickerImageAdjustState WithGrayscale(bool on) const;
    StickerImageAdjustState WithInvert(bool on) const;
    StickerImageAdjustState WithBrightness(int percent) const;

    friend constexpr bool operator==(const StickerImageAdjustState&, const StickerImageAdjustState&) = default;
};

} // namespace Ostrane::Core::Capture
