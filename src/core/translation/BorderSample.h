#pragma once

#include <QtGlobal>

namespace Ostrane::Core {

// One opaque pixel of the ring around a text block, in picture coordinates.
struct BorderSample
{
    int X = 0;
    int Y = 0;
    // ARGB, alpha in the top byte.
    quint32 Color = 0;
};

} // namespace Ostrane::Core
