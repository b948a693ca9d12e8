#pragma once

#include "core/capture/StickerImageAdjustState.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace Ostrane::Core::Capture {

// The eight turns and mirrors of a picture, numbered as the stored values
// elsewhere: "Rotate90FlipX" turns first and mirrors second. Several names
// share one value, as both orders reach the same eight results.
enum class RotateFlipType
{
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    RotateNoneFlipY = 6,
    Rotate90FlipY = 7,
    Rotate270FlipY = Rotate90FlipX,
    Rotate270FlipX = Rotate90FlipY,
};

// Computes an adjusted sticker picture from its baseline. Geometry is
// lossless (whole-pixel mirrors and quarter turns); colour goes through one
// 256-entry table; alpha is never touched. Pure functions, any thread.
class StickerImageAdjust
{
public:
    StickerImageAdjust() = delete;

    // A new straight-alpha (Format_ARGB32) picture; the source is unchanged.
    // Throws std::invalid_argument for a null source.
    static QImage Apply(const QImage& source, const StickerImageAdjustState& state);
    static RotateFlipType ToRotateFlip(const StickerImageAdjustState& state);
    // Changes the pixels in place: grey (BT.709), then invert, then
    // brightness. The picture becomes Format_ARGB32 first when it is not.
    static void ApplyColor(QImage& bitmap, bool grayscale, bool invert, int brightnessPercent);
    // The channel table of the brightness step, inversion folded in.
    static std::array<std::uint8_t, 256> BuildChannelTable(bool invert, int brightnessPercent);
};

} // namespace Ostrane::Core::Capture
