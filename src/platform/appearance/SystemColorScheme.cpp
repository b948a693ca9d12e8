#include "platform/appearance/SystemColorScheme.h"

#include "platform/appearance/DesktopPortalSettings.h"

#include <QGuiApplication>
#include <QPalette>

namespace Ostrane::Platform {
namespace {

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
constexpr uint PrefersDarkValue = 1;
constexpr uint PrefersLightValue = 2;

std::optional<QPalette>& DesktopPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

void SystemColorScheme::KeepDesktopPalette()
{
    if (!DesktopPalette())
        DesktopPalette() = QGuiApplication::palette();
}

std::optional<bool> SystemColorScheme::PortalPrefersDark()
{
    const std::optional<QVariant> value =
        DesktopPortalSettings::Read(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    if (!value)
        return std::nullopt;
    bool ok = false;
    const uint scheme = value->toUInt(&ok);
    if (ok && scheme == PrefersDarkValue)
        return true;
    if (ok && scheme == PrefersLightValue)
        return false;
    return std::nullopt;
}

bool SystemColorScheme::PrefersDark()
{
    if (const std::optional<bool> portal = PortalPrefersDark())
        return *portal;
    const QPalette palette = DesktopPalette().value_or(QGuiApplication::palette());
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace Ostrane::Platform
