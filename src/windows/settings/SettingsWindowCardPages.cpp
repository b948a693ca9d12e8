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

QString Stem(const QString& id)
{
    return id.left(1).toUpper() + id.mid(1);
}

bool Checked(const QAbstractButton* radio)
{
    return radio && radio->isChecked();
}

// Runs a component job to its end; its outcome arrives through the manager's events.
QCoro::Task<void> RunDependencyJob(QCoro::Task<bool> job, QString id)
{
    try {
        co_await std::move(job);
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("组件任务失败：") + id, error);
    } catch (...) {
        Core::AppLogger::Error(QStringLiteral("组件任务失败：") + id);
    }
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

QString SettingsWindow::DependencyOfButton(const QObject* sender, const QString& prefix) const
{
    for (const QString& id : DependencyIds()) {
        if (sender && sender == Control(prefix + Stem(id)))
            return id;
    }
    return {};
}

void SettingsWindow::OnDepActionClick(QObject* sender)
{
    const QString id = DependencyOfButton(sender, QStringLiteral("BtnDep"));
    if (m_loading || id.isEmpty())
        return;
    switch (Core::DependencyManager::Get(id).State) {
    case Core::DepState::Queued:
    case Core::DepState::Downloading:
    case Core::DepState::Verifying:
        Core::DependencyManager::Cancel(id);
        break;
    case Core::DepState::Ready:
        (void)RunDependencyJob(Core::DependencyManager::RedownloadAsync(id), id);
        break;
    default:
        (void)RunDependencyJob(Core::DependencyManager::EnsureReadyAsync(id), id);
        break;
    }
    RefreshDepsUi();
}

void SettingsWindow::OnDepUninstallClick(QObject* sender)
{
    const QString id = DependencyOfButton(sender, QStringLiteral("BtnDepUninstall"));
    if (m_loading || id.isEmpty())
        return;
    // The row's label names the component.
    QString name = id;
    if (QWidget* pill = Control(QStringLiteral("PillDep") + Stem(id)); pill && pill->parentWidget()) {
        if (auto* label = pill->parentWidget()->findChild<Controls::TextBlock*>(QString(), Qt::FindDirectChildrenOnly))
            name = label->text();
    }
    const QPointer<SettingsWindow> self(this);
    ShowConfirmation(
        QStringLiteral("卸载 ") + name + QStringLiteral("？"), QString(), QStringLiteral("卸载"),
        [self, id] {
            if (!self)
                return;
            [](QPointer<SettingsWindow> window, QString component) -> QCoro::Task<void> {
                try {
                    co_await Core::DependencyManager::UninstallAsync(component);
                } catch (const std::exception& error) {
                    Core::AppLogger::Error(QStringLiteral("卸载组件失败：") + component, error);
                }
                if (window && !window->m_closed)
                    window->RefreshDepsUi();
            }(self, id);
        },
        qobject_cast<QWidget*>(sender));
}

void SettingsWindow::OnOpenDepsDirClick(QObject*)
{
    if (!m_loading)
        OpenDirectory(Core::DependencyCatalog::ComponentsRoot(), true);
}

void SettingsWindow::ApplyTrackFill(const QString& id, double fraction)
{
    m_depFractions.insert(id, fraction);
    QWidget* track = Control(QStringLiteral("TrackDep") + Stem(id));
    QWidget* fill = Control(QStringLiteral("FillDep") + Stem(id));
    if (!track || !fill)
        return;
    const double width = track->width() > 0 ? std::clamp(track->width() * fraction, 0.0, double(track->width())) : 0;
    Controls::LayoutProperties::SetWidth(fill, width);
    // The track stretches its child; the limit keeps the fill at its width, on the left.
    fill->setMaximumWidth(qRound(width));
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
