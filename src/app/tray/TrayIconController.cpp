#include "app/tray/TrayIconController.h"

#include "app/tray/ThemeResourceLookup.h"
#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceMenus.h"
#include "windows/capture/OcrIconGeometry.h"
#include "windows/log/LogWindow.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace Ostrane::App {

using Core::AppLogger;
using Command = TrayMenuModel::Command;

TrayIconController::TrayIconController(Shell shell, QObject* parent)
    : QObject(parent)
    , m_shell(std::move(shell))
    , m_menu(std::make_unique<QMenu>())
    , m_trayIcon(std::make_unique<QSystemTrayIcon>())
{
    m_model.Elevated = IsElevated();
    Themes::WorkspaceMenus::IncludeInto(m_menu.get());
    m_trayIcon->setToolTip(TrayMenuModel::AppName);
    BuildMenu();
    m_trayIcon->setContextMenu(m_menu.get());
    UpdateTrayIcon();
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Guarded([this] { OnTrayClicked(); });
    });
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayIconController::RefreshMenu);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &TrayIconController::UpdateTrayIcon);
}

TrayIconController::~TrayIconController()
{
    m_trayIcon->hide();
}

void TrayIconController::Show()
{
    m_trayIcon->show();
}

void TrayIconController::BuildMenu()
{
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_menu->setToolTipsVisible(true);
    for (const TrayMenuModel::Entry& entry : TrayMenuModel::Entries()) {
        if (entry.Separator) {
            m_menu->addSeparator();
            continue;
        }
        // The gesture is only part of the text: the item has no shortcut and
        // so grabs no key.
        QAction* action = m_menu->addAction(entry.Header);
        connect(action, &QAction::triggered, this,
                [this, command = entry.Action] { Guarded([&] { Dispatch(command); }); });
        m_items.append({entry, action});
    }
    RefreshMenu();
}

void TrayIconController::RefreshMenu()
{
    m_model.Elevated = IsElevated();
    for (const auto& [entry, action] : std::as_const(m_items)) {
        const TrayMenuModel::ItemLook look = m_model.LookOf(entry);
        action->setText(look.Text);
        action->setToolTip(look.ToolTip.isEmpty() ? entry.Header : look.ToolTip);
        if (look.IconPath.isEmpty())
            continue;
        try {
            const std::optional<QBrush> brush = ThemeResourceLookup::ResolveThemeBrush(look.BrushKey);
            if (!brush)
                continue;
            const QIcon icon = Windows::OcrIconGeometry::CreateIcon(
                look.IconPath, Windows::OcrIconGeometry::MenuIconClass, brush->color());
            if (icon.isNull())
                throw std::runtime_error("图标路径无法解析: " + entry.Header.toStdString());
            action->setIcon(icon);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("TrayMenuIconFixer: ") + QString::fromUtf8(exception.what()));
        }
    }
}

QAction* TrayIconController::ActionFor(Command command) const
{
    for (const auto& [entry, action] : m_items) {
        if (entry.Action == command)
            return action;
    }
    return nullptr;
}

void TrayIconController::UpdateTrayIcon()
{
    try {
        const bool dark = Themes::ThemeResolver::Instance().ActualVariant() == Themes::ThemeVariant::Dark;
        m_trayIcon->setIcon(Themes::AppIcon::Draw(dark));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("UpdateTrayIcon: ") + QString::fromUtf8(exception.what()));
    }
}

void TrayIconController::UpdateTrayToolTip(const QString& text)
{
    try {
        m_trayIcon->setToolTip(text);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("App.UpdateTrayToolTip: 更新托盘提示失败 ") +
                        QString::fromUtf8(exception.what()));
    }
}

void TrayIconController::NotifyRecordState(bool recording)
{
    UpdateTrayToolTip(TrayMenuModel::ToolTipFor(recording, IsElevated()));
}

void TrayIconController::UpdateTrayMenuHotkeys(const std::optional<QKeySequence>& capture,
                                               const std::optional<QKeySequence>& pin)
{
    m_model.CaptureGesture = capture;
    m_model.PinGesture = pin;
    for (const auto& [entry, action] : std::as_const(m_items))
        action->setText(m_model.LookOf(entry).Text);
}

QString TrayIconController::ResolveSaveDirectory(const QString& configured)
{
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder =
        QDir(pictures.isEmpty() ? QDir::homePath() : pictures).filePath(QStringLiteral("Screenshots"));
    if (!QDir().mkpath(folder))
        throw std::runtime_error("无法创建目录: " + folder.toStdString());
    return folder;
}

QString TrayIconController::NextThemeMode(const QString& current)
{
    return current == QStringLiteral("暗色") ? QStringLiteral("浅色") : QStringLiteral("暗色");
}

void TrayIconController::ShowAutoClosingTopToast(const QString& text)
{
    Windows::StickerToastWindow::ShowAtTopCore(text, true);
}

void TrayIconController::Dispatch(Command command)
{
    switch (command) {
    case Command::Capture:
        return OnMenuCaptureClick();
    case Command::Sticker:
        return OnMenuStickerClick();
    case Command::ToggleStickersVisibility:
        return OnMenuToggleStickersVisibilityClick();
    case Command::CaptureHistory:
        return OnMenuCaptureHistoryClick();
    case Command::OpenSaveDir:
        return OnMenuOpenSaveDirClick();
    case Command::UsageStats:
        return OnMenuUsageStatsClick();
    case Command::ToggleTheme:
        return OnMenuToggleThemeClick();
    case Command::Settings:
        return OnMenuSettingsClick();
    case Command::Log:
        return OnMenuLogClick();
    case Command::AdminMode:
        return OnMenuAdminModeClick();
    case Command::Restart:
        return OnMenuRestartClick();
    case Command::Exit:
        return OnMenuExitClick();
    }
}

void TrayIconController::Guarded(const std::function<void()>& handler)
{
    // A failing handler must not unwind through the menu's signal.
    try {
        handler();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("TrayIconController: 托盘操作失败"), exception);
    } catch (...) {
        AppLogger::Error(QStringLiteral("TrayIconController: 托盘操作失败"));
    }
}

void TrayIconController::Call(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

void TrayIconController::OnTrayClicked()
{
    AppLogger::Info(QStringLiteral("App.OnTrayClicked: 托盘点击触发截图"));
    Call(m_shell.StartCapture);
}

void TrayIconController::OnMenuCaptureClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuCaptureClick: 菜单触发截图"));
    Call(m_shell.StartCapture);
}

void TrayIconController::OnMenuStickerClick()
{
    if (m_shell.QuickSticker)
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, m_shell.QuickSticker);
}

void TrayIconController::OnMenuToggleStickersVisibilityClick()
{
    m_model.StickersHidden = !m_model.StickersHidden;
    // Only the windows that exist now: a sticker pinned later shows.
    for (Windows::StickerWindow* sticker : Windows::StickerRegistry::Open())
        sticker->setVisible(!m_model.StickersHidden);
}

void TrayIconController::OnMenuCaptureHistoryClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuCaptureHistoryClick: 打开截图历史"));
    Call(m_shell.ShowCaptureHistory);
}

void TrayIconController::OnMenuOpenSaveDirClick()
{
    try {
        const QString folder = ResolveSaveDirectory(Core::AppSettings::Load()->SaveDirectory);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            throw std::runtime_error("无法打开目录: " + folder.toStdString());
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.OnMenuOpenSaveDirClick: 打开保存目录失败"), exception);
    }
}

void TrayIconController::OnMenuUsageStatsClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuUsageStatsClick: 打开使用统计"));
    Call(m_shell.ShowUsageStats);
}

void TrayIconController::OnMenuToggleThemeClick()
{
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    settings->ThemeMode = NextThemeMode(settings->ThemeMode);
    settings->Save();
    Call(m_shell.ApplyThemeVariant);
}

void TrayIconController::OnMenuSettingsClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuSettingsClick: 打开设置"));
    Call(m_shell.ShowSettings);
}

void TrayIconController::OnMenuLogClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuLogClick: 打开运行日志"));
    Windows::LogWindow::ShowLogs();
}

void TrayIconController::OnMenuAdminModeClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuAdminModeClick: 托盘请求切换管理员模式"));
    if (m_shell.ToggleAdminMode)
        (void)ToggleAdminModeAsync();
}

QCoro::Task<void> TrayIconController::ToggleAdminModeAsync()
{
    const QPointer<TrayIconController> self(this);
    const auto toast = m_shell.ShowTopToast;
    const auto report = [toast](const QString& text) {
        if (toast)
            toast(text);
    };
    const AdminModeResult result = co_await m_shell.ToggleAdminMode(!IsElevated(), report);
    if (!self)
        co_return;
    if (result.Outcome == AdminModeResult::Restarting) {
        Call(m_shell.ShutdownAfterTrayClose);
        co_return;
    }
    if (result.Outcome == AdminModeResult::Failed) {
        const QString error = result.Error && !result.Error->isEmpty() ? *result.Error : QStringLiteral("未知原因");
        report(QStringLiteral("切换管理员模式失败：") + error);
    } else {
        report(result.Message);
    }
    Call(m_shell.SyncSettingsAdminMode);
}

void TrayIconController::OnMenuRestartClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuRestartClick: 用户请求重新启动程序"));
    if (!m_shell.TryRestartSelf || !m_shell.TryRestartSelf()) {
        if (m_shell.ShowTopToast)
            m_shell.ShowTopToast(QStringLiteral("重新启动失败，请手动退出后重新打开"));
        return;
    }
    Call(m_shell.ShutdownAfterTrayClose);
}

void TrayIconController::OnMenuExitClick()
{
    AppLogger::Info(QStringLiteral("App.OnMenuExitClick: 用户请求退出"));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppLogger::Warn(QStringLiteral("App.OnMenuExitClick: 无 ClassicDesktop lifetime，无法正常 Shutdown"));
        return;
    }
    Call(m_shell.Exit);
}

} // namespace Ostrane::App
