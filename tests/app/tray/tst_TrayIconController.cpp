#include "app/tray/ThemeResourceLookup.h"
#include "app/tray/TrayIconController.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"
#include "windows/log/LogWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

using Ostrane::App::AdminModeCoordinator;
using Ostrane::App::AdminModeResult;
using Ostrane::App::ThemeResourceLookup;
using Ostrane::App::TrayIconController;
using Ostrane::App::TrayMenuModel;
using Ostrane::Core::AppSettings;
using Command = TrayMenuModel::Command;
using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

namespace {

QCoro::Task<AdminModeResult> Immediately(AdminModeResult result)
{
    co_return result;
}

struct Fixture
{
    int Captures = 0;
    int Exits = 0;
    int Handovers = 0;
    int ThemeApplied = 0;
    int QuickStickers = 0;
    bool Elevated = false;
    bool RestartStarts = false;
    QStringList Toasts;
    QList<bool> AdminRequests;
    AdminModeResult AdminResult;
    int AdminSwitchSyncs = 0;
    TrayIconController Controller;

    Fixture()
        : Controller(TrayIconController::Shell{.StartCapture = [this] { ++Captures; },
                                               .QuickSticker = [this] { ++QuickStickers; },
                                               .ApplyThemeVariant = [this] { ++ThemeApplied; },
                                               .ToggleAdminMode =
                                                   [this](bool enable, const AdminModeCoordinator::Progress& progress) {
                                                       AdminRequests.append(enable);
                                                       progress(QStringLiteral("请稍候"));
                                                       return Immediately(AdminResult);
                                                   },
                                               .SyncSettingsAdminMode = [this] { ++AdminSwitchSyncs; },
                                               .ShutdownAfterTrayClose = [this] { ++Handovers; },
                                               .Exit = [this] { ++Exits; },
                                               .IsElevated = [this] { return Elevated; },
                                               .TryRestartSelf = [this] { return RestartStarts; },
                                               .ShowTopToast = [this](const QString& text) { Toasts.append(text); }})
    {}
};

} // namespace

class tst_TrayIconController : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void menuShowsModelWithoutGrabbingKeys()
    {
        Fixture fixture;
        QStringList rows;
        for (const QAction* action : fixture.Controller.Menu().actions()) {
            rows.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(action->isSeparator() || !action->icon().isNull());
        }
        QCOMPARE(rows.size(), 15);
        QCOMPARE(rows.first(), QStringLiteral("截图\tCtrl+Alt+A"));
        QCOMPARE(rows.at(1), QStringLiteral("贴图\tF3"));
        QCOMPARE(rows.last(), QStringLiteral("退出"));
        QCOMPARE(fixture.Controller.TrayIcon().toolTip(), QStringLiteral("Tamrix"));
        QCOMPARE(fixture.Controller.TrayIcon().contextMenu(), &fixture.Controller.Menu());
        QVERIFY(!fixture.Controller.TrayIcon().icon().isNull());

        fixture.Controller.UpdateTrayMenuHotkeys(QKeySequence(Qt::CTRL | Qt::Key_Q), std::nullopt);
        QCOMPARE(fixture.Controller.ActionFor(Command::Capture)->text(), QStringLiteral("截图\tCtrl+Q"));
        QCOMPARE(fixture.Controller.ActionFor(Command::Sticker)->text(), QStringLiteral("贴图"));
    }

    void adminItemFollowsElevation()
    {
        Fixture fixture;
        QAction* admin = fixture.Controller.ActionFor(Command::AdminMode);
        QCOMPARE(admin->toolTip(), TrayMenuModel::AdminModeToolTip(false));
        fixture.Elevated = true;
        emit fixture.Controller.Menu().aboutToShow();
        QCOMPARE(admin->toolTip(), TrayMenuModel::AdminModeToolTip(true));

        fixture.Controller.NotifyRecordState(true);
        QCOMPARE(fixture.Controller.TrayIcon().toolTip(), QStringLiteral("Tamrix · 录制中"));
        fixture.Controller.NotifyRecordState(false);
        QCOMPARE(fixture.Controller.TrayIcon().toolTip(), QStringLiteral("Tamrix（管理员模式）"));
    }

    void clicksStartCaptures()
    {
        Fixture fixture;
        const Tamrix::Test::LogWatch log;
        emit fixture.Controller.TrayIcon().activated(QSystemTrayIcon::Trigger);
        emit fixture.Controller.TrayIcon().activated(QSystemTrayIcon::Context);
        fixture.Controller.ActionFor(Command::Capture)->trigger();
        QCOMPARE(fixture.Captures, 2);
        QCOMPARE(log.Lines(), (QStringList{QStringLiteral("INFO App.OnTrayClicked: 托盘点击触发截图"),
                                           QStringLiteral("INFO App.OnMenuCaptureClick: 菜单触发截图")}));
    }

    void stickerAndLogItems()
    {
        Fixture fixture;
        fixture.Controller.ActionFor(Command::Sticker)->trigger();
        // Posted, not run inside the menu's click.
        QCOMPARE(fixture.QuickStickers, 0);
        QTRY_COMPARE(fixture.QuickStickers, 1);

        fixture.Controller.ActionFor(Command::Log)->trigger();
        QVERIFY(Ostrane::Windows::LogWindow::Current());
        Ostrane::Windows::LogWindow::Current()->close();
    }

    void stickerVisibilityToggles()
    {
        Fixture fixture;
        QAction* toggle = fixture.Controller.ActionFor(Command::ToggleStickersVisibility);
        const QImage shown = toggle->icon().pixmap(16).toImage();
        toggle->trigger();
        QVERIFY(fixture.Controller.StickersHidden());
        emit fixture.Controller.Menu().aboutToShow();
        QCOMPARE(toggle->text(), QStringLiteral("显示贴图"));
        QVERIFY(toggle->icon().pixmap(16).toImage() != shown);
        toggle->trigger();
        QVERIFY(!fixture.Controller.StickersHidden());
    }

    void restartRefusedKeepsRunning()
    {
        Fixture fixture;
        fixture.Controller.ActionFor(Command::Restart)->trigger();
        QCOMPARE(fixture.Toasts, QStringList{QStringLiteral("重新启动失败，请手动退出后重新打开")});
        QCOMPARE(fixture.Handovers, 0);
        fixture.RestartStarts = true;
        fixture.Controller.ActionFor(Command::Restart)->trigger();
        QCOMPARE(fixture.Handovers, 1);
        fixture.Controller.ActionFor(Command::Exit)->trigger();
        QCOMPARE(fixture.Exits, 1);
    }

    void adminModeResultIsShown_data()
    {
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<OptionalText>("error");
        QTest::addColumn<QString>("toast");
        using Result = AdminModeResult;
        QTest::newRow("failed") << false << Result::Failed << QString() << std::optional(QStringLiteral("没有桌面"))
                                << QStringLiteral("切换管理员模式失败：没有桌面");
        QTest::newRow("failed without a reason")
            << false << Result::Failed << QString() << OptionalText() << QStringLiteral("切换管理员模式失败：未知原因");
        QTest::newRow("failed with an empty reason") << false << Result::Failed << QString() << std::optional(QString())
                                                     << QStringLiteral("切换管理员模式失败：未知原因");
        QTest::newRow("cancelled") << false << Result::Cancelled << QStringLiteral("已取消，仍以普通权限运行")
                                   << OptionalText() << QStringLiteral("已取消，仍以普通权限运行");
        QTest::newRow("done, elevated asks to disable") << true << Result::Done << QStringLiteral("已关闭管理员模式")
                                                        << OptionalText() << QStringLiteral("已关闭管理员模式");
        QTest::newRow("restarting") << false << Result::Restarting << QString() << OptionalText() << QString();
    }

    void adminModeResultIsShown()
    {
        QFETCH(bool, elevated);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(OptionalText, error);
        QFETCH(QString, toast);
        Fixture fixture;
        fixture.Elevated = elevated;
        fixture.AdminResult = AdminModeResult{outcome, message, error};
        const Tamrix::Test::LogWatch log;
        fixture.Controller.ActionFor(Command::AdminMode)->trigger();
        QCOMPARE(log.Lines().value(0), QStringLiteral("INFO App.OnMenuAdminModeClick: 托盘请求切换管理员模式"));
        QCOMPARE(fixture.AdminRequests, QList<bool>{!elevated});
        // Progress texts show as toasts before the result.
        const bool restarting = outcome == AdminModeResult::Restarting;
        QCOMPARE(fixture.Toasts,
                 restarting ? QStringList{QStringLiteral("请稍候")} : QStringList({QStringLiteral("请稍候"), toast}));
        QCOMPARE(fixture.Handovers, restarting ? 1 : 0);
        QCOMPARE(fixture.AdminSwitchSyncs, restarting ? 0 : 1);
    }

    void nextThemeMode_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::newRow("dark to light") << "暗色"
                                       << "浅色";
        QTest::newRow("light to dark") << "浅色"
                                       << "暗色";
        QTest::newRow("system goes dark first") << "跟随系统"
                                                << "暗色";
        QTest::newRow("unknown") << ""
                                 << "暗色";
    }

    void nextThemeMode()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QCOMPARE(TrayIconController::NextThemeMode(current), next);
    }

    void themeItemSavesAndApplies()
    {
        Fixture fixture;
        fixture.Controller.ActionFor(Command::ToggleTheme)->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, QStringLiteral("暗色"));
        fixture.Controller.ActionFor(Command::ToggleTheme)->trigger();
        QCOMPARE(AppSettings::Load()->ThemeMode, QStringLiteral("浅色"));
        QCOMPARE(fixture.ThemeApplied, 2);
    }

    void saveDirectoryFallsBackToScreenshots()
    {
        const QString existing = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
        QVERIFY(QDir().mkpath(existing));
        QCOMPARE(TrayIconController::ResolveSaveDirectory(existing), existing);

        const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                     .filePath(QStringLiteral("Screenshots"));
        QDir(fallback).removeRecursively();
        QCOMPARE(TrayIconController::ResolveSaveDirectory(Tamrix::Test::ScratchPath(QStringLiteral("gone"))), fallback);
        QVERIFY(QFileInfo(fallback).isDir());
        QCOMPARE(TrayIconController::ResolveSaveDirectory(QString()), fallback);
    }

    void themeLookupWarnsForMissingKeys()
    {
        const Tamrix::Test::LogWatch log;
        QVERIFY(ThemeResourceLookup::ResolveThemeBrush(QStringLiteral("OztMenuIconBrush")));
        QVERIFY(ThemeResourceLookup::ResolveThemeColor(QStringLiteral("OztAccentColor")));
        QVERIFY(log.Lines().isEmpty());
        QVERIFY(!ThemeResourceLookup::ResolveThemeBrush(QStringLiteral("OztNoSuchBrush")));
        QVERIFY(!ThemeResourceLookup::ResolveThemeColor(QStringLiteral("OztNoSuchColor")));
        const QStringList lines = log.Lines();
        QVERIFY(lines.contains(QStringLiteral("WARN App.ResolveThemeBrush: 未能解析主题资源 OztNoSuchBrush")));
        QVERIFY(lines.contains(QStringLiteral("WARN App.ResolveThemeColor: 未能解析主题资源 OztNoSuchColor")));
    }
};

QTEST_MAIN(tst_TrayIconController)
#include "tst_TrayIconController.moc"
