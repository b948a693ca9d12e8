#include "platform/session/SessionLockWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace Ostrane::Platform {
namespace {

const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Whether some program holds the name on the bus now.
bool HasOwner(QDBusConnection& bus, const QString& name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << name;
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, SessionLockWatch::CallTimeoutMs);
    return reply.isValid() && reply.value();
}

} // namespace

SessionLockWatch::SessionLockWatch(ChangeCallback onChange)
    : m_onChange(std::move(onChange))
{}

QString SessionLockWatch::LogindSessionPath() const
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call = sessionId.isEmpty()
                            ? QDBusMessage::createMethodCall(LogindService, LogindManagerPath, LogindManager,
                                                             QStringLiteral("GetSessionByPID"))
                            : QDBusMessage::createMethodCall(LogindService, LogindManagerPath, LogindManager,
                                                             QStringLiteral("GetSession"));
    if (sessionId.isEmpty())
        call << static_cast<uint>(::getpid());
    else
        call << sessionId;
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    return reply.isValid() ? reply.value().path() : QString();
}

bool SessionLockWatch::Start()
{
    m_sessionPath = LogindSessionPath();
    if (!m_sessionPath.isEmpty()) {
        QDBusConnection bus = QDBusConnection::systemBus();
        const bool lock = bus.connect(LogindService, m_sessionPath, LogindSession, QStringLiteral("Lock"), this,
                                      SLOT(OnLogindLock()));
        const bool unlock = bus.connect(LogindService, m_sessionPath, LogindSession, QStringLiteral("Unlock"), this,
                                        SLOT(OnLogindUnlock()));
        const bool hint = bus.connect(LogindService, m_sessionPath, Properties, QStringLiteral("PropertiesChanged"),
                                      this, SLOT(OnLogindProperties(QString, QVariantMap, QStringList)));
        m_system = lock || unlock || hint;
    }

    QDBusConnection session = QDBusConnection::sessionBus();
    bool screenSaverRuns = false;
    if (session.isConnected()) {
        for (const QString& name :
             {u"org.freedesktop.ScreenSaver"_qs, u"org.gnome.ScreenSaver"_qs, u"org.mate.ScreenSaver"_qs,
              u"org.cinnamon.ScreenSaver"_qs, u"org.xfce.ScreenSaver"_qs}) {
            // Any sender on any path: desktops publish it under different names.
            if (session.connect(QString(), QString(), name, QStringLiteral("ActiveChanged"), this,
                                SLOT(OnScreenSaverActive(bool))))
                m_screenSaverInterfaces.append(name);
            // A match rule alone succeeds on any bus: only a screen saver
            // that is there makes the session bus a source.
            screenSaverRuns = screenSaverRuns || HasOwner(session, name);
        }
        m_session = !m_screenSaverInterfaces.isEmpty();
    }
    return m_system || (m_session && screenSaverRuns);
}

void SessionLockWatch::Stop()
{
    if (m_system) {
        QDBusConnection bus = QDBusConnection::systemBus();
        bus.disconnect(LogindService, m_sessionPath, LogindSession, QStringLiteral("Lock"), this, SLOT(OnLogindLock()));
        bus.disconnect(LogindService, m_sessionPath, LogindSession, QStringLiteral("Unlock"), this,
                       SLOT(OnLogindUnlock()));
        bus.disconnect(LogindService, m_sessionPath, Properties, QStringLiteral("PropertiesChanged"), this,
                       SLOT(OnLogindProperties(QString, QVariantMap, QStringList)));
        m_system = false;
    }
    if (m_session) {
        QDBusConnection session = QDBusConnection::sessionBus();
        for (const QString& name : std::as_const(m_screenSaverInterfaces))
            session.disconnect(QString(), QString(), name, QStringLiteral("ActiveChanged"), this,
                               SLOT(OnScreenSaverActive(bool)));
        m_screenSaverInterfaces.clear();
        m_session = false;
    }
}

void SessionLockWatch::OnLogindLock()
{
    m_onChange(true);
}

void SessionLockWatch::OnLogindUnlock()
{
    m_onChange(false);
}

void SessionLockWatch::OnLogindProperties(const QString& interfaceName, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    Q_UNUSED(invalidated);
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (interfaceName == LogindSession && hint != changed.cend())
        m_onChange(hint->toBool());
}

void SessionLockWatch::OnScreenSaverActive(bool active)
{
    m_onChange(active);
}

} // namespace Ostrane::Platform
