#pragma once

namespace Ostrane::Platform::X11 {

// Server extensions the platform layer calls; each is probed on a connection
// the first time a call needs it.
enum class XcbExtension
{
    RandR,
    XInput,
    XTest,
    Shm,
    XFixes,
    Shape,
    Xkb,
};

constexpr int XcbExtensionCount = 7;

} // namespace Ostrane::Platform::X11
