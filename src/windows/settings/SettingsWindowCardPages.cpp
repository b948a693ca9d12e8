// The handlers the cloud sync, components and about pages' layout wires,
// and the routines that keep those pages' elements in step.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContentControl.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/deps/DepSnapshot.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "windows/settings/SettingsDepsPage.h"
#include "windows/settings/layout/AboutFacts.h"
#include "windows/update/ThirdPartyNoticesWindow.h"
#include "windows/update/UpdateWindow.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;

bool Checked(const QAbstractButton* radio)
{
    return radio && radio->isChecked();
}

} // namespace

// ---- cloud sync page

void SettingsWindow::OnCloudProviderChanged(QObject* sender)
{
    const auto* radio = qobject_cast<QAbstractButton*>(sender);
    if (m_loading || !radio || !radio->isChecked())
        return;
    UpdateCloudProviderUi();
}

void SettingsWindow::OnCloudSecretsChanged(QObject*)
{
    if (!m_loading)
        UpdateCloudSecretsWarning();
}

void SettingsWindow::UpdateCloudProviderUi()
{
    const bool gdrive = Checked(Radio(QStringLiteral("RadCloudGDrive")));
    const bool webdav = Checked(Radio(QStringLiteral("RadCloudWebDav")));
    if (QWidget* card = Control(QStringLiteral("GDriveCard")))
        card->setVisible(gdrive);
    if (QWidget* card = Control(QStringLiteral("WebDavCard")))
        card->setVisible(webdav);
    UpdateCloudActionUi();
    auto* panel = Control(QStringLiteral("PnlCloudAuto"));
    auto* target =
        Control<Controls::ContentControl>(webdav ? QStringLiteral("WebDavSyncHost") : QStringLiteral("GDriveSyncHost"));
    // The one panel moves with its state; it is never copied.
    if (panel && target && target->Content() != panel)
        target->SetContent(panel);
    UpdateCloudSecretsWarning();
}

void SettingsWindow::UpdateCloudSecretsWarning()
{
    const bool provider =
        Checked(Radio(QStringLiteral("RadCloudGDrive"))) || Checked(Radio(QStringLiteral("RadCloudWebDav")));
    if (QWidget* warn = Control(QStringLiteral("TxtCloudSecretsWarn")))
        warn->setVisible(provider && !Checked(Radio(QStringLiteral("RadCloudSecretsOn"))));
}

void SettingsWindow::OnTogglePasswordVisibility(QObject* sender)
{
    auto* eye = qobject_cast<QWidget*>(sender);
    QWidget* cell = eye ? eye->parentWidget() : nullptr;
    auto* box = cell ? cell->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!box)
        return;
    const bool masked = box->echoMode() != QLineEdit::Password;
    box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // The crossed eye stands for the masked text once the user has toggled.
    for (Controls::StyledPath* icon : eye->findChildren<Controls::StyledPath*>()) {
        const bool offIcon = StyleClasses::Has(icon, QStringLiteral("eyeOffIcon"));
        icon->setVisible(offIcon == masked);
    }
}

void SettingsWindow::OnCloudOpenDirClick(QObject*)
{
    if (!m_loading)
        OpenDirectory(Core::AppSettings::SettingsDirectory(), true);
}

// ---- components page

void SettingsWindow::OnDepActionClick(QObject* sender)
{
    m_depsPage->OnDepActionClick(sender);
}

void SettingsWindow::OnDepUninstallClick(QObject* sender)
{
    m_depsPage->OnDepUninstallClick(sender);
}

void SettingsWindow::OnOpenDepsDirClick(QObject*)
{
    m_depsPage->OnOpenDepsDirClick();
}

void SettingsWindow::OnImportDepPackageClick(QObject*)
{
    (void)m_depsPage->OnImportDepPackageClick();
}

void SettingsWindow::ApplyTrackFill(const QString& id, double fraction)
{
    m_depsPage->ApplyTrackFill(id, fraction);
}

// ---- about page

void SettingsWindow::OnJoinQQGroupClick(QObject*)
{
    OpenUrl(QString::fromUtf8(AboutFacts::GroupUrl));
}

void SettingsWindow::OnOpenWebsiteClick(QObject*)
{
    OpenUrl(QString::fromUtf8(AboutFacts::WebsiteUrl));
}

void SettingsWindow::OnOpenGitHubClick(QObject*)
{
    OpenUrl(QString::fromUtf8(AboutFacts::RepoUrl));
}

void SettingsWindow::OnOpenFeedbackClick(QObject*)
{
    OpenUrl(QString::fromUtf8(AboutFacts::IssuesUrl));
}

void SettingsWindow::OnAboutToggleChangelogClick(QObject*)
{
    QWidget* panel = Control(QStringLiteral("PnlAboutChangelog"));
    auto* button = Control<QAbstractButton>(QStringLiteral("BtnAboutToggleChangelog"));
    if (!panel || !button)
        return;
    const bool show = panel->isHidden();
    panel->setVisible(show);
    button->setText(show ? QStringLiteral("收起日志") : QStringLiteral("更新日志"));
    auto* log = Control<Controls::SelectableMarkdownTextBlock>(QStringLiteral("TxtAboutChangelog"));
    if (show && log && log->Markdown().isEmpty())
        log->SetMarkdown(LoadEmbeddedChangelog());
}

QString SettingsWindow::LoadEmbeddedChangelog()
{
    ++m_changelogReads;
    const QString fallback = QStringLiteral("暂无当前版本的更新日志说明。");
    QFile file(m_environment.ChangelogPath.isEmpty() ? QStringLiteral(":/Assets/更新记录.txt")
                                                     : m_environment.ChangelogPath);
    if (!file.exists())
        return fallback;
    if (!file.open(QIODevice::ReadOnly)) {
        Core::AppLogger::Warn(QStringLiteral("[Settings] 读取内嵌更新记录失败: ") + file.errorString());
        return fallback;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes).trimmed();
    return text.isEmpty() ? fallback : text;
}

void SettingsWindow::OnOpenThirdPartyNoticesClick(QObject*)
{
    auto* notices = new ThirdPartyNoticesWindow(this);
    notices->setWindowModality(Qt::WindowModal);
    notices->show();
}

void SettingsWindow::OnCheckUpdateClick(QObject*)
{
    // Its own check each time; owned by this window, not modal.
    auto* update = new UpdateWindow(false);
    update->setParent(this, update->windowFlags());
    update->Start();
}

void SettingsWindow::OpenUrl(const QString& address)
{
    QString error;
    const QUrl url(address);
    // The desktop's opener also starts local programs: web addresses only.
    const bool web = Core::Net::HttpClient::IsHttpUrl(url);
    if (!web)
        error = QStringLiteral("不是网页地址：") + address;
    const bool opened =
        web && (m_environment.OpenUrl ? m_environment.OpenUrl(url, error) : QDesktopServices::openUrl(url));
    if (opened)
        return;
    if (error.isEmpty())
        error = QStringLiteral("系统未能打开 ") + address;
    Core::AppLogger::Warn(QStringLiteral("SettingsWindow.OpenUrl 失败：") + error);
    ShowError(QStringLiteral("打开链接失败：") + error);
}

} // namespace Ostrane::Windows
