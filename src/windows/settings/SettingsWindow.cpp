#include "windows/settings/SettingsWindow.h"

#include "core/settings/AppSettings.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace Ostrane::Windows {

SettingsWindow::SettingsWindow(bool showUsage, std::optional<SettingsPage> page)
    : m_page(page ? page : (showUsage ? std::optional(SettingsPage::Statistics) : std::nullopt))
{
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("设置"));
    m_adminMode = Core::AppSettings::Current()->RunAsAdmin;
}

void SettingsWindow::NavigateToPage(SettingsPage page)
{
    m_page = page;
    m_showsDownloadList = false;
}

void SettingsWindow::NavigateToDeps()
{
    m_page = SettingsPage::Components;
    m_showsDownloadList = true;
}

void SettingsWindow::SyncAdminModeFromExternal()
{
    m_adminMode = Core::AppSettings::Current()->RunAsAdmin;
}

void SettingsWindow::ReloadAllFromDisk()
{
    m_adminMode = Core::AppSettings::Load()->RunAsAdmin;
}

void SettingsWindow::UpdateAutomaticCloudUi(const QString& autoCloudSyncError)
{
    m_autoCloudError = autoCloudSyncError;
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        emit Opened();
    }
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

} // namespace Ostrane::Windows
