#include "core/settings/AppSettings.h"
#include "windows/settings/SettingsWindow.h"

#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

class tst_SettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensOnAskedPage()
    {
        QCOMPARE(SettingsWindow().CurrentPage(), std::nullopt);
        QCOMPARE(SettingsWindow(true).CurrentPage(), SettingsPage::Statistics);
        QCOMPARE(SettingsWindow(true, SettingsPage::Components).CurrentPage(), SettingsPage::Components);

        SettingsWindow window;
        window.NavigateToDeps();
        QCOMPARE(window.CurrentPage(), SettingsPage::Components);
        QVERIFY(window.ShowsDownloadList());
        window.NavigateToPage(SettingsPage::Statistics);
        QVERIFY(!window.ShowsDownloadList());
    }

    void adminSwitchFollowsSetting()
    {
        AppSettings::Current()->RunAsAdmin = false;
        SettingsWindow window;
        QVERIFY(!window.AdminModeSwitch());
        AppSettings::SyncRunAsAdmin(true);
        QVERIFY(!window.AdminModeSwitch());
        window.SyncAdminModeFromExternal();
        QVERIFY(window.AdminModeSwitch());
    }

    void openedOnceClosedOnClose()
    {
        SettingsWindow window;
        QSignalSpy opened(&window, &SettingsWindow::Opened);
        QSignalSpy closed(&window, &SettingsWindow::Closed);
        window.show();
        window.hide();
        window.show();
        QCOMPARE(opened.size(), 1);
        window.close();
        QCOMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
