#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace Ostrane::Windows {

// Pages of the settings window by their number.
enum class SettingsPage
{
    Components = 7,
    Toolbar = 8,
    Statistics = 9,
};

// The settings window as the shell reaches it: which page it shows, the
// admin-mode switch kept in line with the setting, the automatic cloud
// status, and the flag of a cloud transfer started from it. The pages'
// contents come with the settings pages themselves. UI thread only.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    // page wins over showUsage; neither opens the first page.
    explicit SettingsWindow(bool showUsage = false, std::optional<SettingsPage> page = std::nullopt);

    std::optional<SettingsPage> CurrentPage() const { return m_page; }
    void NavigateToPage(SettingsPage page);
    // The components page with its download list.
    void NavigateToDeps();
    bool ShowsDownloadList() const { return m_showsDownloadList; }

    // After the tray changed admin mode.
    void SyncAdminModeFromExternal();
    bool AdminModeSwitch() const { return m_adminMode; }
    // After an automatic configuration apply.
    void ReloadAllFromDisk();
    // Shows the shell's last automatic sync error (empty: none).
    void UpdateAutomaticCloudUi(const QString& autoCloudSyncError);
    const QString& AutomaticCloudError() const { return m_autoCloudError; }

    // Set while an upload or download started here runs; the shell applies
    // no automatic configuration meanwhile.
    bool ManualCloudTransferRunning() const { return m_manualCloudTransfer; }
    void SetManualCloudTransferRunning(bool running) { m_manualCloudTransfer = running; }

signals:
    void ActionsChanged();
    void Opened();
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::optional<SettingsPage> m_page;
    bool m_showsDownloadList = false;
    bool m_adminMode = false;
    bool m_manualCloudTransfer = false;
    bool m_opened = false;
    QString m_autoCloudError;
};

} // namespace Ostrane::Windows
