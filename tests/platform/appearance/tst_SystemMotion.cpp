#include "platform/appearance/SystemMotion.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTest>
#include <QThread>

#include <optional>

using Ostrane::Platform::SystemMotion;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// The desktop portal's settings interface on the test's private bus; no
// value answers as a portal without the key does.
class PortalSettings : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit PortalSettings(std::optional<bool> animations)
        : m_animations(animations)
    {}

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (!m_animations || nameSpace != u"org.gnome.desktop.interface" || key != u"enable-animations") {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_qs, u"Requested setting not found"_qs);
            return {};
        }
        // Portals of version 1 wrap the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*m_animations)));
    }

private:
    std::optional<bool> m_animations;
};

} // namespace

class tst_SystemMotion : public QObject
{
    Q_OBJECT

private slots:
    void followsThePortal_data();
    void followsThePortal();
};

void tst_SystemMotion::followsThePortal_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<std::optional<bool>>("animations");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no portal") << false << std::optional<bool>() << true;
    QTest::newRow("animations off") << true << std::optional(false) << false;
    QTest::newRow("animations on") << true << std::optional(true) << true;
    QTest::newRow("key unknown") << true << std::optional<bool>() << true;
}

void tst_SystemMotion::followsThePortal()
{
    QFETCH(bool, portal);
    QFETCH(std::optional<bool>, animations);
    QFETCH(bool, enabled);
    // The portal answers on a thread of its own while the caller blocks.
    QThread thread;
    thread.start();
    PortalSettings settings(animations);
    settings.moveToThread(&thread);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    QVERIFY(bus.isConnected());
    if (portal) {
        QVERIFY(bus.registerObject(u"/org/freedesktop/portal/desktop"_qs, &settings, QDBusConnection::ExportAllSlots));
        QVERIFY2(bus.registerService(u"org.freedesktop.portal.Desktop"_qs), qPrintable(bus.lastError().message()));
    }
    QCOMPARE(SystemMotion::PortalEnableAnimations(), animations);
    QCOMPARE(SystemMotion::SystemMotionEnabled(), enabled);
    if (portal) {
        bus.unregisterService(u"org.freedesktop.portal.Desktop"_qs);
        bus.unregisterObject(u"/org/freedesktop/portal/desktop"_qs);
    }
    QDBusConnection::disconnectFromBus(name);
    thread.quit();
    thread.wait();
}

QTEST_GUILESS_MAIN(tst_SystemMotion)
#include "tst_SystemMotion.moc"
