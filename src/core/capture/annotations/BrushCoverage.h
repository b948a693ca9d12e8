#pragma once

#include <QByteArray>

#include <cstdint>

namespace Ostrane::Core::Capture::Annotations {

// The ink of one brush stroke as one coverage byte per pixel over the
// stroke's bounds. Cell (j, i) is the pixel whose centre lies at
// (OriginX + j + 0.5, OriginY + i + 0.5) in image pixels.
struct BrushCoverage
{
    QByteArray Coverage; // Width x Height bytes, rows top to bottom
    std::uint64_t Key = 0;
    int Width = 0;
    int Height = 0;
    int OriginX = 0;
    int OriginY = 0;

    bool IsEmpty() const { return Width < 1 || Height < 1; }
    std::uint8_t At(int x, int y) const
    {
        return static_cast<std::uint8_t>(Coverage[static_cast<qsizetype>(y) * Width + x]);
    }
};

} // namespace Ostrane::Core::Capture::Annotations
