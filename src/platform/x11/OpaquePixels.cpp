#include "platform/x11/OpaquePixels.h"

#include <QtEndian>

namespace Ostrane::Platform::X11 {
namespace {

// Blocks of a fixed length let the cheap vectoriser of -O2 turn the inner
// loop into whole vector operations; only the tail runs pixel by pixel.
constexpr qsizetype Block = 16;
constexpr quint32 AlphaMask = 0xff000000u;

} // namespace

void OpaquePixels::Force(quint32* pixels, qsizetype count)
{
    qsizetype i = 0;
    for (; i + Block <= count; i += Block) {
        for (qsizetype j = 0; j < Block; ++j)
            pixels[i + j] |= AlphaMask;
    }
    for (; i < count; ++i)
        pixels[i] |= AlphaMask;
}

void OpaquePixels::ForceSwapped(quint32* pixels, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        pixels[i] = qbswap(pixels[i]) | AlphaMask;
}

} // namespace Ostrane::Platform::X11
