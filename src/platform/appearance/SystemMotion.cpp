#include "platform/appearance/SystemMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace Ostrane::Platform {
namespace {

// A desktop without a portal must not hold up the caller for long.
constexpr int PortalTimeoutMs = 500;

// The portal wraps the value once or twice depending on its version.
QVariant Unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

std::optional<bool> SystemMotion::PortalEnableAnimations()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    const QDBusMessage reply = bus.call(call, QDBus::Block, PortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = Unwrapped(reply.arguments().constFirst());
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

bool SystemMotion::SystemMotionEnabled()
{
    return PortalEnableAnimations().value_or(true);
}

} // namespace Ostrane::Platform
