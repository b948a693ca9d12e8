#pragma once

#include "longscroll/stitching/ByteArrayPool.h"

namespace Ostrane::LongScroll {

// A gray buffer rented from the pool for one scope.
using PooledGray = PooledBytes;

// Whether a gray image's bytes hold width × height pixels.
inline bool GrayFits(const QByteArray& gray, int width, int height)
{
    return width > 0 && height > 0 && gray.size() >= qint64(width) * height;
}

} // namespace Ostrane::LongScroll
