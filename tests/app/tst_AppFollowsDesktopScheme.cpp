// "跟随系统": the desktop portal on the test's private session bus changes
// its colour scheme and the open windows follow.

#include "app/App.h"
#include "core/settings/AppSettings.h"
#include "themes/ThemeResolver.h"
#include "windows/history/CaptureHistoryWindow.h"

#include "support/RootPixels.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using Ostrane::App::App;
using Ostrane::Core::AppSettings;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

// The desktop portal's settings interface: answers Read for the colour
// scheme from its own thread, since the program asks it with a blocking call.
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<uint> Scheme{2};

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(Scheme.load()))));
        return QDBusVariant(QVariant());
    }
};

const QString PortalConnection = QStringLiteral("fake-portal");

} // namespace

class tst_AppFollowsDesktopScheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_thread.start();
        m_portal = std::make_unique<FakePortalSettings>();
        m_portal->moveToThread(&m_thread);
        QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, PortalConnection);
        QVERIFY(portal.isConnected());
        QVERIFY(portal.registerService(u"org.freedesktop.portal.Desktop"_qs));
        QVERIFY(portal.registerObject(u"/org/freedesktop/portal/desktop"_qs, m_portal.get(),
                                      QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        if (m_app) {
            m_app->OnDesktopExit();
            m_app.reset();
        }
        QDBusConnection::disconnectFromBus(PortalConnection);
        m_thread.quit();
        m_thread.wait();
        m_portal.reset();
    }

    void desktopSchemeChangeRecoloursAnOpenWindow()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        settings->CheckUpdateOnStartup = false;
        settings->ThemeMode = u"跟随系统"_qs;
        QVERIFY(settings->Save());
        m_app = std::make_unique<App>();
        m_app->Initialize();
        m_app->OnFrameworkInitializationCompleted();
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Light);

        Ostrane::Windows::CaptureHistoryWindow::ShowHistory();
        QPointer<Ostrane::Windows::CaptureHistoryWindow> history(Ostrane::Windows::CaptureHistoryWindow::Instance());
        QVERIFY(history);
        QVERIFY(QTest::qWaitForWindowExposed(history));
        QWidget* toolRow = history->findChild<QWidget*>(u"PnlToolRow"_qs);
        QVERIFY(toolRow);
        const QPoint canvas(toolRow->width() / 2, 3);
        TAMRIX_WAIT_ROOT_COLOUR(toolRow, canvas, QColor::fromRgba(0xFFF8F7FB));

        for (const uint scheme : {1u, 2u}) {
            m_portal->Scheme = scheme;
            QDBusMessage signal = QDBusMessage::createSignal(
                u"/org/freedesktop/portal/desktop"_qs, u"org.freedesktop.portal.Settings"_qs, u"SettingChanged"_qs);
            signal << u"org.freedesktop.appearance"_qs << u"color-scheme"_qs
                   << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
            QVERIFY(QDBusConnection(PortalConnection).send(signal));
            const bool dark = scheme == 1;
            QTRY_COMPARE(ThemeResolver::Instance().ActualVariant(), dark ? ThemeVariant::Dark : ThemeVariant::Light);
            TAMRIX_WAIT_ROOT_COLOUR(toolRow, canvas, QColor::fromRgba(dark ? 0xFF1C1A23 : 0xFFF8F7FB));
        }
        QCOMPARE(Ostrane::Windows::CaptureHistoryWindow::Instance(), history.data());
        history->close();
        QTRY_VERIFY(!history);
    }

private:
    QThread m_thread;
    std::unique_ptr<FakePortalSettings> m_portal;
    std::unique_ptr<App> m_app;
};

QTEST_MAIN(tst_AppFollowsDesktopScheme)
#include "tst_AppFollowsDesktopScheme.moc"
