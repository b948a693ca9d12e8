#include "app/App.h"
#include "app/tray/TrayIconController.h"
#include "app/tray/TrayMenuModel.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "services/gestures/GlobalMouseActionService.h"
#include "themes/ThemeResolver.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include "support/RootPixels.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Ostrane::App::App;
using Ostrane::App::TrayMenuModel;
using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::SelectionHistory;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;

using Command = TrayMenuModel::Command;
Q_DECLARE_METATYPE(Command)

namespace {

// The texts of the toasts shown since it was made, however short they stay.
class ToastWatch : public QObject
{
public:
    ToastWatch() { QCoreApplication::instance()->installEventFilter(this); }
    QStringList Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (const auto* toast = qobject_cast<StickerToastWindow*>(watched))
                Shown.append(toast->Text());
        }
        return false;
    }
};

} // namespace

// The shell after its real start-up, driven as a user drives it.
class tst_AppRunning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        settings->CheckUpdateOnStartup = false;
        settings->ThemeMode = u"暗色"_qs;
        settings->CaptureRectHistory = u"10,20,300,200;bad"_qs;
        QVERIFY(settings->Save());
        // Something asked the history before start-up bound it to the settings.
        SelectionHistory::EnsureLoaded();

        m_app = std::make_unique<App>();
        m_app->Initialize();
        m_app->OnFrameworkInitializationCompleted();
        QVERIFY(m_app->Tray());
    }

    void cleanupTestCase()
    {
        m_app->OnDesktopExit();
        m_app.reset();
    }

    void startUpAppliesTheSavedTheme() { QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Dark); }

    void trayItemsWithoutTheirWindowSaySo_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("toast");
        QTest::newRow("管理员模式") << Command::AdminMode << u"切换管理员模式失败：当前桌面不支持管理员模式"_qs;
    }
    void trayItemsWithoutTheirWindowSaySo()
    {
        QFETCH(Command, command);
        QFETCH(QString, toast);
        const ToastWatch toasts;
        QAction* item = m_app->Tray()->ActionFor(command);
        QVERIFY(item);
        item->trigger();
        QTRY_COMPARE(toasts.Shown, QStringList{toast});
    }

    // "设置" opens the settings window on the overview, "使用统计" the same
    // window on the statistics page.
    void settingsItemsOpenTheSettingsWindow()
    {
        m_app->Tray()->ActionFor(Command::Settings)->trigger();
        const QPointer<SettingsWindow> window = m_app->SettingsWindowInstance();
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->CurrentPage(), SettingsPage::Overview);
        m_app->Tray()->ActionFor(Command::UsageStats)->trigger();
        QCOMPARE(m_app->SettingsWindowInstance(), window.data());
        QTRY_COMPARE(window->CurrentPage(), SettingsPage::Stats);
        window->close();
        QTRY_VERIFY(!window);
        m_app->Tray()->ActionFor(Command::UsageStats)->trigger();
        QVERIFY(m_app->SettingsWindowInstance());
        QCOMPARE(m_app->SettingsWindowInstance()->CurrentPage(), SettingsPage::Stats);
        m_app->SettingsWindowInstance()->close();
        QTRY_VERIFY(!m_app->SettingsWindowInstance());
    }

    void historyItemOpensTheOneHistoryWindow()
    {
        QAction* item = m_app->Tray()->ActionFor(Command::CaptureHistory);
        QVERIFY(item);
        item->trigger();
        QTRY_VERIFY(Ostrane::Windows::CaptureHistoryWindow::Instance());
        QPointer<Ostrane::Windows::CaptureHistoryWindow> window(Ostrane::Windows::CaptureHistoryWindow::Instance());
        item->trigger();
        QCOMPARE(Ostrane::Windows::CaptureHistoryWindow::Instance(), window.data());
        QCOMPARE(window->windowTitle(), u"截图历史 - Tamrix"_qs);
        window->close();
        QTRY_VERIFY(!window);
    }

    // Each click flips the saved mode and the look follows it at once, in
    // the windows already open too.
    void themeItemSwitchesTheLookAtOnce()
    {
        QAction* item = m_app->Tray()->ActionFor(Command::ToggleTheme);
        QVERIFY(item);
        Ostrane::Windows::CaptureHistoryWindow::ShowHistory();
        QPointer<Ostrane::Windows::CaptureHistoryWindow> history(Ostrane::Windows::CaptureHistoryWindow::Instance());
        QVERIFY(history);
        QVERIFY(QTest::qWaitForWindowExposed(history));
        QWidget* toolRow = history->findChild<QWidget*>(u"PnlToolRow"_qs);
        QVERIFY(toolRow);
        const QPoint canvas(toolRow->width() / 2, 3);
        item->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, u"浅色"_qs);
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Light);
        TAMRIX_WAIT_ROOT_COLOUR(toolRow, canvas, QColor::fromRgba(0xFFF8F7FB));
        item->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, u"暗色"_qs);
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Dark);
        TAMRIX_WAIT_ROOT_COLOUR(toolRow, canvas, QColor::fromRgba(0xFF1C1A23));
        QCOMPARE(Ostrane::Windows::CaptureHistoryWindow::Instance(), history.data());
        history->close();
        QTRY_VERIFY(!history);

        // An open menu repaints in the new look.
        QMenu& menu = m_app->Tray()->Menu();
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QRect first = menu.actionGeometry(menu.actions().constFirst());
        const QPoint plain(first.right() - 6, first.top() + 2);
        TAMRIX_WAIT_ROOT_COLOUR(&menu, plain, QColor::fromRgba(0xFF292632));
        item->trigger();
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Light);
        TAMRIX_WAIT_ROOT_COLOUR(&menu, plain, QColor::fromRgba(0xFFFFFFFF));
        QVERIFY(menu.isVisible());
        menu.hide();
        item->trigger();
    }

    // The remembered selections come from the settings and go back into them.
    void selectionHistoryLivesInTheSettings()
    {
        QCOMPARE(SelectionHistory::Entries(), QList<QRect>{QRect(10, 20, 300, 200)});
        SelectionHistory::Push(QRect(50, 60, 70, 80));
        QCOMPARE(AppSettings::Current()->CaptureRectHistory, u"50,60,70,80;10,20,300,200"_qs);
        QCOMPARE(AppSettings::Load()->CaptureRectHistory, u"50,60,70,80;10,20,300,200"_qs);
    }

    // One window: asked again it comes forward on the page asked for; while
    // it is open the gestures leave it alone and no automatic apply runs.
    void settingsWindowIsOneInstance()
    {
        Ostrane::Services::GlobalMouseActionService& gestures = m_app->EnsureKeyboardInputService();
        m_app->ShowSettingsWindow(false);
        const QPointer<SettingsWindow> window = m_app->SettingsWindowInstance();
        QVERIFY(window);
        QCOMPARE(window->CurrentPage(), SettingsPage::Overview);
        QTRY_COMPARE(gestures.ExemptWindow(), static_cast<quintptr>(window->winId()));
        QVERIFY(!m_app->CanApplyAutomaticConfigurationNow());

        m_app->ShowSettingsWindow(true);
        QCOMPARE(m_app->SettingsWindowInstance(), window.data());
        QTRY_COMPARE(window->CurrentPage(), SettingsPage::Stats);
        m_app->OpenSettingsDeps();
        QCOMPARE(m_app->SettingsWindowInstance(), window.data());
        QTRY_COMPARE(window->CurrentPage(), SettingsPage::Deps);
        QVERIFY(window->ShowsDownloadList());

        window->close();
        QVERIFY(!m_app->SettingsWindowInstance());
        QCOMPARE(gestures.ExemptWindow(), quintptr(0));
        QVERIFY(m_app->CanApplyAutomaticConfigurationNow());
        QTRY_VERIFY(!window);
        m_app->ShowSettingsWindow(false, SettingsPage::Deps);
        QVERIFY(m_app->SettingsWindowInstance());
        QCOMPARE(m_app->SettingsWindowInstance()->CurrentPage(), SettingsPage::Deps);
        m_app->SettingsWindowInstance()->close();
    }

    // A cloud version goes in only when nothing else runs; once in, the
    // settings, the look and the presets follow it.
    void automaticApplyFollowsItsGuards()
    {
        using Ostrane::Core::CloudSync::CloudSnapshot;
        const QString folder = AppSettings::SettingsDirectory();
        const CloudSnapshot local = CloudSnapshot::Capture(folder, true);
        QVERIFY(local.Sections()[0].contains(u"thememode=暗色\n"_qs));
        CloudSnapshot::Texts texts = local.Sections();
        texts[0].replace(u"thememode=暗色\n"_qs, u"thememode=浅色\n"_qs);
        const CloudSnapshot cloud(texts, true);
        QVERIFY(m_app->AutoSync());
        QCOMPARE(m_app->AutoSync()->CanApply()(), true);

        m_app->ShowSettingsWindow(false);
        QVERIFY(m_app->SettingsWindowInstance());
        QCOMPARE(QCoro::waitFor(m_app->ApplyAutomaticCloudConfigurationAsync(cloud, local.Hash(), false)), false);
        m_app->SettingsWindowInstance()->SetManualCloudTransferRunning(true);
        QCOMPARE(QCoro::waitFor(m_app->ApplyAutomaticCloudConfigurationAsync(cloud, local.Hash(), true)), false);
        QCOMPARE(CloudSnapshot::Capture(folder, true).Hash(), local.Hash());
        m_app->SettingsWindowInstance()->close();
        QVERIFY(m_app->AutoSync()->CheckDue());

        const int presetsBefore = Ostrane::Core::RecordPresets::Instance().Revision();
        QCOMPARE(QCoro::waitFor(m_app->ApplyAutomaticCloudConfigurationAsync(cloud, local.Hash(), false)), true);
        QCOMPARE(AppSettings::Current()->ThemeMode, u"浅色"_qs);
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Light);
        QCOMPARE(Ostrane::Core::RecordPresets::Instance().Revision(), presetsBefore + 1);

        // An open transparent sticker drops its checkerboard when the cloud
        // version turns it off.
        QImage clear(80, 60, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        auto* sticker = new StickerWindow(clear);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->show();
        QVERIFY(opened.wait(20000));
        QVERIFY(sticker->Layer(u"CheckerboardBg"_qs)->Visible);
        const CloudSnapshot applied = CloudSnapshot::Capture(folder, true);
        CloudSnapshot::Texts plain = applied.Sections();
        QVERIFY(plain[0].contains(u"stickertransparentcheckerboard=True\n"_qs));
        plain[0].replace(u"stickertransparentcheckerboard=True\n"_qs, u"stickertransparentcheckerboard=False\n"_qs);
        QCOMPARE(QCoro::waitFor(
                     m_app->ApplyAutomaticCloudConfigurationAsync(CloudSnapshot(plain, true), applied.Hash(), false)),
                 true);
        QVERIFY(!AppSettings::Current()->StickerTransparentCheckerboard);
        QVERIFY(!sticker->Layer(u"CheckerboardBg"_qs)->Visible);
        delete sticker;
    }

private:
    std::unique_ptr<App> m_app;
};

QTEST_MAIN(tst_AppRunning)
#include "tst_AppRunning.moc"
