#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace Ostrane::Platform {

// Reads one value of the XDG desktop portal's settings interface.
class DesktopPortalSettings
{
public:
    DesktopPortalSettings() = delete;

    // The value unwrapped from its D-Bus variants; none without a session
    // bus, a portal or the key, or when the portal does not answer soon.
    static std::optional<QVariant> Read(const QString& settingsNamespace, const QString& key);
};

} // namespace Ostrane::Platform
