#pragma once

#include "app/AdminModeCoordinator.h"
#include "app/ElevationHelper.h"
#include "app/tray/TrayMenuModel.h"

#include <QList>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace Ostrane::App {

// The program's one notification-area icon: its tooltip, its context menu
// built from TrayMenuModel, and the menu's handlers. What needs the shell
// goes through Shell; an empty callback does nothing. UI thread only.
class TrayIconController final : public QObject
{
    Q_OBJECT

public:
    struct Shell
    {
        // A plain capture (no mode, no gesture, no image handler).
        std::function<void()> StartCapture;
        std::function<void()> QuickSticker;
        std::function<void()> ShowCaptureHistory;
        std::function<void()> ShowUsageStats;
        std::function<void()> ApplyThemeVariant;
        std::function<void()> ShowSettings;
        std::function<QCoro::Task<AdminModeResult>(bool enable, AdminModeCoordinator::Progress progress)>
            ToggleAdminMode = &AdminModeCoordinator::ToggleAsync;
        // The open settings window's admin-mode switch follows the setting again.
        std::function<void()> SyncSettingsAdminMode;
        // Hand-over to a relaunched copy.
        std::function<void()> ShutdownAfterTrayClose;
        // Marks the exit, saves the open stickers and ends with 0.
        std::function<void()> Exit;
        std::function<bool()> IsElevated;
        std::function<bool()> TryRestartSelf = &ElevationHelper::TryRestartSelf;
        std::function<void(const QString& text)> ShowTopToast = &TrayIconController::ShowAutoClosingTopToast;
    };

    explicit TrayIconController(Shell shell, QObject* parent = nullptr);
    ~TrayIconController() override;

    void Show();

    // The icon for the application's actual theme variant.
    void UpdateTrayIcon();
    void UpdateTrayToolTip(const QString& text);
    void NotifyRecordState(bool recording);
    void UpdateTrayMenuHotkeys(const std::optional<QKeySequence>& capture, const std::optional<QKeySequence>& pin);
    // Texts, icons, brushes and tooltips of the items as they are now; runs
    // each time the menu is about to show.
    void RefreshMenu();

    const TrayMenuModel& Model() const { return m_model; }
    bool StickersHidden() const { return m_model.StickersHidden; }
    QSystemTrayIcon& TrayIcon() const { return *m_trayIcon; }
    QMenu& Menu() const { return *m_menu; }
    // The item of a command; null for none.
    QAction* ActionFor(TrayMenuModel::Command command) const;

    // The save folder: the configured one when it exists, else "Screenshots"
    // in the pictures folder, created when missing.
    static QString ResolveSaveDirectory(const QString& configured);
    // "暗色" to "浅色"; everything else (following the system too) to "暗色".
    static QString NextThemeMode(const QString& current);
    static void ShowAutoClosingTopToast(const QString& text);

    void OnTrayClicked();
    void OnMenuCaptureClick();
    void OnMenuStickerClick();
    void OnMenuToggleStickersVisibilityClick();
    void OnMenuCaptureHistoryClick();
    void OnMenuOpenSaveDirClick();
    void OnMenuUsageStatsClick();
    void OnMenuToggleThemeClick();
    void OnMenuSettingsClick();
    void OnMenuLogClick();
    void OnMenuAdminModeClick();
    void OnMenuRestartClick();
    void OnMenuExitClick();

private:
    void BuildMenu();
    QCoro::Task<void> ToggleAdminModeAsync();
    void Dispatch(TrayMenuModel::Command command);
    bool IsElevated() const { return m_shell.IsElevated && m_shell.IsElevated(); }
    static void Call(const std::function<void()>& callback);
    static void Guarded(const std::function<void()>& handler);

    Shell m_shell;
    TrayMenuModel m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QList<std::pair<TrayMenuModel::Entry, QAction*>> m_items;
};

} // namespace Ostrane::App
