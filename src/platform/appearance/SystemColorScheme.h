#pragma once

#include <optional>

namespace Ostrane::Platform {

// Whether the desktop asks applications for a dark look: the desktop
// portal's appearance setting, else the lightness of the desktop palette's
// window colour. UI thread only (the palette).
class SystemColorScheme
{
public:
    SystemColorScheme() = delete;

    static bool PrefersDark();
    // Keeps the desktop's palette before the application sets its own, so
    // that PrefersDark goes on reading the desktop's. Only the first call
    // counts.
    static void KeepDesktopPalette();
    // The portal's answer alone: none when there is no portal or it states
    // no preference.
    static std::optional<bool> PortalPrefersDark();
};

} // namespace Ostrane::Platform
