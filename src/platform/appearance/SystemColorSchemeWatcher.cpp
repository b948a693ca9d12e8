#include "platform/appearance/SystemColorSchemeWatcher.h"

#include <QDBusConnection>

namespace Ostrane::Platform {

SystemColorSchemeWatcher::SystemColorSchemeWatcher(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_connected =
        bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
                    SLOT(OnSettingChanged(QString, QString)));
}

void SystemColorSchemeWatcher::OnSettingChanged(const QString& nameSpace, const QString& key)
{
    if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
        emit Changed();
}

} // namespace Ostrane::Platform
