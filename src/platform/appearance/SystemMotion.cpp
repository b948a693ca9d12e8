#include "platform/appearance/SystemMotion.h"

#include "platform/appearance/DesktopPortalSettings.h"

namespace Ostrane::Platform {

std::optional<bool> SystemMotion::PortalEnableAnimations()
{
    const std::optional<QVariant> value =
        DesktopPortalSettings::Read(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    if (!value || value->userType() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

bool SystemMotion::SystemMotionEnabled()
{
    return PortalEnableAnimations().value_or(true);
}

} // namespace Ostrane::Platform
