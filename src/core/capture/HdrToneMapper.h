#pragma once

#include <QRect>
#include <QtGlobal>

#include <array>
#include <span>

namespace Ostrane::Core::Capture {

// Turns the linear scRGB FP16 desktop of an HDR monitor into opaque 8-bit
// sRGB in BGRA byte order, ready for a 32-bit frame: the white scale becomes
// 1.0, a brighter pixel is scaled down as a whole (its hue kept), and colours
// outside the sRGB gamut are pulled towards the grey of their luminance.
//
// Rotation codes are those of the duplicated output: 1 identity, 2 rotated
// 90 degrees, 3 rotated 180, 4 rotated 270. Rotated sources come out upright.
class HdrToneMapper
{
public:
    static constexpr int TableSize = 65536;
    using LinearTable = std::array<float, TableSize>;
    using SrgbTable = std::array<quint8, TableSize>;

    HdrToneMapper() = delete;

    // Indexed by the FP16 bit pattern: the value when finite, 65504 for
    // +infinity, 0 for -infinity and NaN.
    static const LinearTable& Linear();
    // Indexed by a linear value in steps of 1/65535: its 8-bit sRGB code.
    static const SrgbTable& Srgb();
    static LinearTable BuildLinear();
    static SrgbTable BuildSrgb();

    // Linear 0..1 (clamped; NaN gives 0) to an 8-bit sRGB code.
    static quint8 Encode(float linear);

    // Tone-maps one pixel given as FP16 bit patterns; red in bits 0-7, green
    // 8-15, blue 16-23. Black (luminance <= 0) is 0.
    static quint32 MapNormalized(quint16 red, quint16 green, quint16 blue, float inverseWhite);

    // Converts width x height RGBA FP16 texels (sourcePitch bytes per row)
    // into packed BGRA rows of the upright output. Throws std::invalid_argument
    // "HDR 源纹理参数非法" for a bad source, size, white scale or rotation, and
    // "HDR 目标缓冲不足" for a destination too short.
    static void Convert(const uchar* source, qsizetype sourcePitch, int width, int height, int rotation,
                        float whiteScale, std::span<uchar> destination);

    // A rectangle in desktop orientation, relative to the monitor, in the
    // coordinates of the unrotated texture.
    static QRect SourceRect(const QRect& rect, int textureWidth, int textureHeight, int rotation);
};

} // namespace Ostrane::Core::Capture
