#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace Ostrane::Platform {

// Listens on D-Bus for the session being locked and unlocked: logind's Lock
// and Unlock of this session and its LockedHint on the system bus, and the
// screen savers' ActiveChanged on the session bus. Lives on a thread with an
// event loop; reports every change through the callback, on that thread.
class SessionLockWatch final : public QObject
{
    Q_OBJECT

public:
    // locked: true for a lock, false for an unlock.
    using ChangeCallback = std::function<void(bool locked)>;

    static constexpr int CallTimeoutMs = 1000;

    explicit SessionLockWatch(ChangeCallback onChange);

    // On the watch's thread. True if at least one source is being listened to
    // and there: logind knows this session, or a screen saver runs. The
    // screen savers' signals are listened to either way, for one that starts later.
    bool Start();
    void Stop();

private slots:
    void OnLogindLock();
    void OnLogindUnlock();
    void OnLogindProperties(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);
    void OnScreenSaverActive(bool active);

private:
    QString LogindSessionPath() const;

    ChangeCallback m_onChange;
    QString m_sessionPath;
    QStringList m_screenSaverInterfaces;
    bool m_system = false;
    bool m_session = false;
};

} // namespace Ostrane::Platform
