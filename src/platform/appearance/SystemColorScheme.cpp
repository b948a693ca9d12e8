#include "platform/appearance/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace Ostrane::Platform {
namespace {

// A desktop without a portal must not hold up the caller for long.
constexpr int PortalTimeoutMs = 500;
// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
constexpr uint PrefersDarkValue = 1;
constexpr uint PrefersLightValue = 2;

// The portal wraps the value once or twice depending on its version.
QVariant Unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

std::optional<bool> SystemColorScheme::PortalPrefersDark()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, PortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint scheme = Unwrapped(reply.arguments().constFirst()).toUInt(&ok);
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
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace Ostrane::Platform
