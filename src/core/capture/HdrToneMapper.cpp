#include "core/capture/HdrToneMapper.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Ostrane::Core::Capture {
namespace {

constexpr float MaxHalf = 65504.0f;

float EncodeExact(float value)
{
    return value <= 0.0031308f ? 12.92f * value : 1.055f * std::pow(value, 0.41666666f) - 0.055f;
}

quint16 ReadHalfBits(const uchar* texel, int channel)
{
    quint16 bits = 0;
    std::memcpy(&bits, texel + channel * 2, sizeof bits);
    return bits;
}

} // namespace

HdrToneMapper::LinearTable HdrToneMapper::BuildLinear()
{
    LinearTable table{};
    for (int bits = 0; bits < TableSize; ++bits) {
        const bool negative = (bits & 0x8000) != 0;
        const int exponent = (bits >> 10) & 0x1f;
        const int mantissa = bits & 0x3ff;
        float value = 0.0f;
        if (exponent == 0x1f)
            value = mantissa == 0 && !negative ? MaxHalf : 0.0f; // +inf clamps; -inf and NaN are 0
        else if (exponent == 0)
            value = std::ldexp(static_cast<float>(mantissa), -24) * (negative ? -1.0f : 1.0f);
        else
            value = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25) * (negative ? -1.0f : 1.0f);
        table[bits] = value;
    }
    return table;
}

HdrToneMapper::SrgbTable HdrToneMapper::BuildSrgb()
{
    SrgbTable table{};
    for (int index = 0; index < TableSize; ++index) {
        const float linear = static_cast<float>(index) / 65535.0f;
        const float scaled = EncodeExact(linear) * 255.0f;
        const double rounded = RoundHalfEven(static_cast<double>(scaled));
        table[index] = static_cast<quint8>(std::clamp(rounded, 0.0, 255.0));
    }
    return table;
}

const HdrToneMapper::LinearTable& HdrToneMapper::Linear()
{
    static const LinearTable table = BuildLinear();
    return table;
}

const HdrToneMapper::SrgbTable& HdrToneMapper::Srgb()
{
    static const SrgbTable table = BuildSrgb();
    return table;
}

quint8 HdrToneMapper::Encode(float linear)
{
    const float position = 65535.0f * linear + 0.5f;
    if (std::isnan(position))
        return Srgb()[0];
    const float clamped = std::clamp(position, 0.0f, 65535.0f);
    return Srgb()[static_cast<int>(clamped)];
}

quint32 HdrToneMapper::MapNormalized(quint16 red, quint16 green, quint16 blue, float inverseWhite)
{
    const LinearTable& linear = Linear();
    float r = linear[red] * inverseWhite;
    float g = linear[green] * inverseWhite;
    float b = linear[blue] * inverseWhite;

    const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    if (!(luminance > 0.0f))
        return 0;

    const float gain = 1.0f / std::max(1.0f, std::max(r, std::max(g, b)));
    r *= gain;
    g *= gain;
    b *= gain;
    const float mapped = luminance * gain;

    // Out-of-gamut colours move towards the grey of the same luminance until
    // no channel is negative.
    const float lowest = std::min(r, std::min(g, b));
    float saturation = 1.0f;
    if (lowest < 0.0f)
        saturation = std::min(saturation, mapped / (mapped - lowest));
    r = mapped + (r - mapped) * saturation;
    g = mapped + (g - mapped) * saturation;
    b = mapped + (b - mapped) * saturation;

    return static_cast<quint32>(Encode(r)) | static_cast<quint32>(Encode(g)) << 8 |
           static_cast<quint32>(Encode(b)) << 16;
}

void HdrToneMapper::Convert(const uchar* source, qsizetype sourcePitch, int width, int height, int rotation,
                            float whiteScale, std::span<uchar> destination)
{
    if (!source || width < 1 || height < 1 || sourcePitch < static_cast<qsizetype>(width) * 8 || !(whiteScale > 0.0f) ||
        !std::isfinite(whiteScale) || rotation < 1 || rotation > 4)
        throw std::invalid_argument("HDR 源纹理参数非法");

    const bool swapped = rotation == 2 || rotation == 4;
    const int outputWidth = swapped ? height : width;
    const int outputHeight = swapped ? width : height;
    if (destination.size() < static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight) * 4)
        throw std::invalid_argument("HDR 目标缓冲不足");

    const float inverseWhite = 1.0f / whiteScale;
    uchar* out = destination.data();
    for (int row = 0; row < outputHeight; ++row) {
        for (int column = 0; column < outputWidth; ++column, out += 4) {
            int sx = column;
            int sy = row;
            switch (rotation) {
            case 2:
                sx = row;
                sy = height - 1 - column;
                break;
            case 3:
                sx = width - 1 - column;
                sy = height - 1 - row;
                break;
            case 4:
                sx = width - 1 - row;
                sy = column;
                break;
            default:
                break;
            }
            const uchar* texel = source + static_cast<qsizetype>(sy) * sourcePitch + static_cast<qsizetype>(sx) * 8;
            const quint32 rgb =
                MapNormalized(ReadHalfBits(texel, 0), ReadHalfBits(texel, 1), ReadHalfBits(texel, 2), inverseWhite);
            out[0] = static_cast<uchar>(rgb >> 16);
            out[1] = static_cast<uchar>(rgb >> 8);
            out[2] = static_cast<uchar>(rgb);
            out[3] = 255;
        }
    }
}

QRect HdrToneMapper::SourceRect(const QRect& rect, int textureWidth, int textureHeight, int rotation)
{
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    switch (rotation) {
    case 2:
        return {y, textureHeight - x - w, h, w};
    case 3:
        return {textureWidth - x - w, textureHeight - y - h, w, h};
    case 4:
        return {textureWidth - y - h, x, h, w};
    default:
        return rect;
    }
}

} // namespace Ostrane::Core::Capture
