#include "platform/session/SessionNotification.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>

using Ostrane::Platform::SessionNotification;

namespace {

constexpr int GenerousMs = 10'000;
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// logind's manager as far as a session lookup goes, on a connection of its own.
class FakeLogindManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(SessionPath); }
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(SessionPath); }
};

// The other end of the bus: logind and a screen saver, sending their signals.
// logind answers on a thread of its own, since the test thread waits while
// the session notification asks it.
class FakeDesktop
{
public:
    FakeDesktop()
        : m_bus(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"fake-desktop"_qs))
    {
        m_thread.start();
        m_manager.moveToThread(&m_thread);
        m_bus.registerService(u"org.freedesktop.login1"_qs);
        m_bus.registerObject(u"/org/freedesktop/login1"_qs, &m_manager, QDBusConnection::ExportAllSlots);
    }
    ~FakeDesktop()
    {
        m_bus.unregisterObject(u"/org/freedesktop/login1"_qs);
        QDBusConnection::disconnectFromBus(u"fake-desktop"_qs);
        m_thread.quit();
        m_thread.wait();
    }

    bool Connected() const { return m_bus.isConnected(); }

    void LogindSignal(const QString& name)
    {
        m_bus.send(QDBusMessage::createSignal(SessionPath, u"org.freedesktop.login1.Session"_qs, name));
    }
    void LockedHint(bool locked)
    {
        QDBusMessage changed =
            QDBusMessage::createSignal(SessionPath, u"org.freedesktop.DBus.Properties"_qs, u"PropertiesChanged"_qs);
        changed << u"org.freedesktop.login1.Session"_qs << QVariantMap{{u"LockedHint"_qs, locked}} << QStringList();
        m_bus.send(changed);
    }
    void ScreenSaverActive(bool active)
    {
        QDBusMessage changed = QDBusMessage::createSignal(u"/org/freedesktop/ScreenSaver"_qs,
                                                          u"org.freedesktop.ScreenSaver"_qs, u"ActiveChanged"_qs);
        changed << active;
        m_bus.send(changed);
    }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeLogindManager m_manager;
};

int RunScenario(const QString& scenario)
{
    int argc = 1;
    char name[] = "scenario";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (scenario != u"no-bus")
        return 2;
    std::atomic<int> locks{0};
    {
        SessionNotification notification;
        QObject::connect(&notification, &SessionNotification::SessionLocked, [&locks] { ++locks; });
        Tamrix::Test::EmitLine(notification.IsRegistered() ? u"registered"_qs : u"not registered"_qs);
        notification.Dispose();
    }
    Tamrix::Test::EmitLine(u"locks=" + QString::number(locks.load()));
    return 0;
}

} // namespace

class tst_SessionNotification : public QObject
{
    Q_OBJECT

private slots:
    void lockRaisesOnceUnlockNothing()
    {
        FakeDesktop desktop;
        QVERIFY(desktop.Connected());
        std::atomic<int> locks{0};
        std::atomic<bool> onPumpThread{true};
        SessionNotification notification;
        QVERIFY(notification.IsRegistered());
        connect(
            &notification, &SessionNotification::SessionLocked, this,
            [&] {
                ++locks;
                if (QThread::currentThread()->objectName() != u"Ostrane.MsgOnlyWindow")
                    onPumpThread = false;
            },
            Qt::DirectConnection);

        desktop.LogindSignal(u"Lock"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(locks.load(), 1, GenerousMs);
        // The same lock told again by logind's hint and the screen saver.
        desktop.LockedHint(true);
        desktop.ScreenSaverActive(true);
        desktop.LogindSignal(u"Unlock"_qs);
        desktop.LogindSignal(u"Lock"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(locks.load(), 2, GenerousMs);
        desktop.LockedHint(false);
        desktop.LockedHint(true);
        QTRY_COMPARE_WITH_TIMEOUT(locks.load(), 3, GenerousMs);
        QVERIFY(onPumpThread);

        notification.Dispose();
        QVERIFY(!notification.IsRegistered());
        desktop.LogindSignal(u"Unlock"_qs);
        desktop.LogindSignal(u"Lock"_qs);
        QCOMPARE(locks.load(), 3);
    }

    void screenSaverAloneIsEnough()
    {
        FakeDesktop desktop;
        std::atomic<int> locks{0};
        SessionNotification notification;
        connect(
            &notification, &SessionNotification::SessionLocked, this, [&] { ++locks; }, Qt::DirectConnection);
        desktop.ScreenSaverActive(true);
        QTRY_COMPARE_WITH_TIMEOUT(locks.load(), 1, GenerousMs);
    }

    // Buses alone are no source: logind that knows the session, or a screen
    // saver that runs, must be there.
    void registeredOnlyWithALockSource_data()
    {
        QTest::addColumn<bool>("screenSaver");
        QTest::newRow("buses without logind or screen saver") << false;
        QTest::newRow("a screen saver runs") << true;
    }
    void registeredOnlyWithALockSource()
    {
        QFETCH(bool, screenSaver);
        QDBusConnection saver =
            QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"fake-saver"_qs);
        QVERIFY(saver.isConnected());
        const auto leave = qScopeGuard([&saver] {
            saver.unregisterService(u"org.gnome.ScreenSaver"_qs);
            QDBusConnection::disconnectFromBus(u"fake-saver"_qs);
        });
        if (screenSaver)
            QVERIFY(saver.registerService(u"org.gnome.ScreenSaver"_qs));
        SessionNotification notification;
        QCOMPARE(notification.IsRegistered(), screenSaver);
    }

    void withoutBusesNothingIsRegistered()
    {
        const auto child = Tamrix::Test::RunScenario(
            u"no-bus"_qs, {{u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/bus"_qs},
                           {u"DBUS_SYSTEM_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/bus"_qs}});
        QCOMPARE(child.ExitCode, 0);
        QCOMPARE(child.Lines, (QStringList{u"not registered"_qs, u"locks=0"_qs}));
    }
};

int main(int argc, char* argv[])
{
    const QString scenario = Tamrix::Test::CurrentScenario();
    if (!scenario.isEmpty())
        return RunScenario(scenario);
    // logind lives on the system bus; here the private bus of the test plays it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    QCoreApplication app(argc, argv);
    tst_SessionNotification test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionNotification.moc"
