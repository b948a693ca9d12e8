#pragma once

#include <QtGlobal>

namespace Ostrane::Platform::X11 {

// The X server leaves the fourth byte of a 24-bit pixel undefined (mostly 0),
// but Qt reads it as alpha: these passes set it to 0xFF in place.
class OpaquePixels
{
public:
    OpaquePixels() = delete;

    // Runs at memory speed: the loop is written so the compiler vectorises
    // it at -O2.
    static void Force(quint32* pixels, qsizetype count);
    // For a server of the other byte order: each pixel is swapped first.
    static void ForceSwapped(quint32* pixels, qsizetype count);
};

} // namespace Ostrane::Platform::X11
