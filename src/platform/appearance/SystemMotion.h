#pragma once

#include <optional>

namespace Ostrane::Platform {

// Whether the desktop lets applications animate: the desktop portal's
// org.gnome.desktop.interface enable-animations. A desktop that does not
// say is taken to allow it. UI thread (a short blocking portal call).
class SystemMotion
{
public:
    SystemMotion() = delete;

    static bool SystemMotionEnabled();
    // The portal's answer alone: none when there is no portal or no such key.
    static std::optional<bool> PortalEnableAnimations();
};

} // namespace Ostrane::Platform
