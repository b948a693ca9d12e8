#include "app/App.h"
#include "app/tray/TrayIconController.h"
#include "app/tray/TrayMenuModel.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/settings/AppSettings.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerToastWindow.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <memory>

using Ostrane::App::App;
using Ostrane::App::TrayMenuModel;
using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::SelectionHistory;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::StickerToastWindow;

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
        QTest::newRow("贴图") << Command::Sticker << u"从剪贴板贴图尚不可用"_qs;
        QTest::newRow("截图历史") << Command::CaptureHistory << u"截图历史尚不可用"_qs;
        QTest::newRow("使用统计") << Command::UsageStats << u"使用统计尚不可用"_qs;
        QTest::newRow("设置") << Command::Settings << u"设置窗口尚不可用"_qs;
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

    // Each click flips the saved mode and the look follows it at once.
    void themeItemSwitchesTheLookAtOnce()
    {
        QAction* item = m_app->Tray()->ActionFor(Command::ToggleTheme);
        QVERIFY(item);
        item->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, u"浅色"_qs);
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Light);
        item->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, u"暗色"_qs);
        QCOMPARE(ThemeResolver::Instance().ActualVariant(), ThemeVariant::Dark);
    }

    // The remembered selections come from the settings and go back into them.
    void selectionHistoryLivesInTheSettings()
    {
        QCOMPARE(SelectionHistory::Entries(), QList<QRect>{QRect(10, 20, 300, 200)});
        SelectionHistory::Push(QRect(50, 60, 70, 80));
        QCOMPARE(AppSettings::Current()->CaptureRectHistory, u"50,60,70,80;10,20,300,200"_qs);
        QCOMPARE(AppSettings::Load()->CaptureRectHistory, u"50,60,70,80;10,20,300,200"_qs);
    }

private:
    std::unique_ptr<App> m_app;
};

QTEST_MAIN(tst_AppRunning)
#include "tst_AppRunning.moc"
