#include "platform/appearance/SystemColorSchemeWatcher.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Platform::SystemColorSchemeWatcher;

class tst_SystemColorSchemeWatcher : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheColourSchemeCounts_data();
    void onlyTheColourSchemeCounts();
    void portalSignalOnTheBusIsHeard();
};

void tst_SystemColorSchemeWatcher::onlyTheColourSchemeCounts_data()
{
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("changes");

    QTest::newRow("colour scheme") << u"org.freedesktop.appearance"_qs << u"color-scheme"_qs << 1;
    QTest::newRow("accent colour") << u"org.freedesktop.appearance"_qs << u"accent-color"_qs << 0;
    QTest::newRow("another namespace") << u"org.gnome.desktop.interface"_qs << u"color-scheme"_qs << 0;
}

void tst_SystemColorSchemeWatcher::onlyTheColourSchemeCounts()
{
    QFETCH(QString, nameSpace);
    QFETCH(QString, key);
    QFETCH(int, changes);
    SystemColorSchemeWatcher watcher;
    QSignalSpy changed(&watcher, &SystemColorSchemeWatcher::Changed);
    watcher.OnSettingChanged(nameSpace, key);
    QCOMPARE(changed.count(), changes);
}

// The test's private session bus stands in for the desktop: a signal sent
// as the portal sends it reaches the watcher.
void tst_SystemColorSchemeWatcher::portalSignalOnTheBusIsHeard()
{
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"portal"_qs);
    QVERIFY(portal.isConnected());
    QVERIFY(portal.registerService(u"org.freedesktop.portal.Desktop"_qs));
    SystemColorSchemeWatcher watcher;
    QVERIFY2(watcher.Connected(), qPrintable(QDBusConnection::sessionBus().lastError().message()));
    QSignalSpy changed(&watcher, &SystemColorSchemeWatcher::Changed);
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_qs,
                                                     u"org.freedesktop.portal.Settings"_qs, u"SettingChanged"_qs);
    signal << u"org.freedesktop.appearance"_qs << u"color-scheme"_qs
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
    QVERIFY(portal.send(signal));
    QTRY_COMPARE(changed.count(), 1);
    QDBusConnection::disconnectFromBus(u"portal"_qs);
}

QTEST_GUILESS_MAIN(tst_SystemColorSchemeWatcher)
#include "tst_SystemColorSchemeWatcher.moc"
