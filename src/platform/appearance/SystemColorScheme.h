#pragma once

#include <optional>

namespace Ostrane::Platform {

// Whether the desktop asks applications for a dark look: the desktop
// portal's appearance setting, else the lightness of the palette's window
// colour. UI thread only (the palette).
class SystemColorScheme
{
public:
    SystemColorScheme() = delete;

    static bool PrefersDark();
    // The portal's answer alone: none when there is no portal or it states
    // no preference.
    static std::optional<bool> PortalPrefersDark();
};

} // namespace Ostrane::Platform
