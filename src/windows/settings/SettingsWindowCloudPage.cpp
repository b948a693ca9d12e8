// The cloud sync page's handlers: sign-in, status, sync now, the versions
// window, and the manual backups and backup files.

#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/Ellipse.h"
#include "controls/StyleClasses.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudConfigHelper.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/GoogleDriveSyncService.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "windows/cloudsync/CloudVersionsWindow.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace Ostrane::Windows {
namespace {

using Core::AppLogger;
using Core::UtcTimestamp;
using Core::CloudSync::CloudConfigHelper;
using Core::CloudSync::CloudSyncReport;
using Core::CloudSync::CloudSyncResult;
using Core::CloudSync::CloudSyncState;
using Core::CloudSync::GoogleDriveStatus;
using Core::CloudSync::GoogleDriveSyncService;
using Core::CloudSync::WebDavSyncService;

const QString DefaultFileName = QStringLiteral("Tamrix-config-v1.json");
const QString UploadCaption = QStringLiteral("上传手动备份");
const QString LoginCaption = QStringLiteral("登录 Google Drive");
constexpr int LoginPolls = 120;
constexpr int LoginPollMs = 1000;
constexpr qint64 MaxAvatarBytes = 2 * 1024 * 1024;
constexpr int AvatarAllocationMb = 64;

bool IsChecked(const QAbstractButton* radio)
{
    return radio && radio->isChecked();
}

QString LocalTimeText(const UtcTimestamp& time)
{
    constexpr qint64 UnixEpochTicks = 621355968000000000LL;
    const qint64 unixMs = (time.Ticks() - UnixEpochTicks) / 10'000;
    return QDateTime::fromMSecsSinceEpoch(unixMs).toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
}

} // namespace

// ---- visibility and status

void SettingsWindow::UpdateCloudActionUi()
{
    auto* versions = Control(QStringLiteral("BtnCloudVersions"));
    if (!versions || !Control(QStringLiteral("BtnGDriveUpload")))
        return;
    const bool google = IsChecked(Radio(QStringLiteral("RadCloudGDrive")));
    const bool webdav = IsChecked(Radio(QStringLiteral("RadCloudWebDav")));
    const bool automatic = m_autoSync && m_settings->CloudAutoSync;
    for (const auto& [name, shown] : {std::pair{QStringLiteral("BtnGDriveUpload"), google && !automatic},
                                      std::pair{QStringLiteral("BtnGDriveDownload"), google && !automatic},
                                      std::pair{QStringLiteral("BtnWebDavUpload"), webdav && !automatic},
                                      std::pair{QStringLiteral("BtnWebDavDownload"), webdav && !automatic}}) {
        if (QWidget* button = Control(name))
            button->setVisible(shown);
    }
    versions->setVisible(google || webdav);
    if (QWidget* syncNow = Control(QStringLiteral("BtnCloudSyncNow"))) {
        syncNow->setVisible(automatic);
        syncNow->setEnabled(automatic && m_autoSync->Report().State != CloudSyncState::Checking);
    }
}

void SettingsWindow::OnCloudAutoToggled()
{
    if (m_loading)
        return;
    AutoSaveSettings();
    UpdateCloudActionUi();
}

void SettingsWindow::UpdateAutomaticCloudUi()
{
    CloudSyncReport report;
    if (m_autoSync) {
        report = m_autoSync->Report();
    } else {
        report.State = CloudSyncState::Disabled;
        report.Message = m_autoCloudError.isEmpty() ? QStringLiteral("自动同步已关闭。") : m_autoCloudError;
    }
    m_lastCloudReport = report;
    auto* status = Control<QLabel>(QStringLiteral("TxtCloudAutoStatus"));
    if (status) {
        status->setText(report.Message);
        const QWidget* googleCard = Control(QStringLiteral("GDriveCard"));
        if (report.State == CloudSyncState::Synced && report.LastSuccess && !(googleCard && googleCard->isVisible()))
            status->setText(QStringLiteral("已同步 · ") + LocalTimeText(*report.LastSuccess));
    }
    UpdateGDriveAccountLine();
    UpdateCloudActionUi();
    auto* syncNow = Control<QAbstractButton>(QStringLiteral("BtnCloudSyncNow"));
    if (!syncNow)
        return;
    syncNow->setEnabled(report.State != CloudSyncState::Checking && !syncNow->isHidden());
    switch (report.State) {
    case CloudSyncState::Conflict:
        syncNow->setText(QStringLiteral("处理冲突"));
        break;
    case CloudSyncState::Retry:
    case CloudSyncState::AuthenticationRequired:
        syncNow->setText(QStringLiteral("重试"));
        break;
    case CloudSyncState::Checking:
        syncNow->setText(QStringLiteral("同步中…"));
        break;
    default:
        syncNow->setText(QStringLiteral("立即同步"));
    }
}

// ---- Google account

void SettingsWindow::UpdateGDriveStatusUi(const std::optional<GoogleDriveStatus>& given)
{
    const GoogleDriveStatus status = given ? *given : m_gdrive ? m_gdrive->GetStatus() : GoogleDriveStatus{};
    m_gdriveConnected = status.SignedIn;
    if (auto* email = Control<QLabel>(QStringLiteral("TxtGDriveEmail")))
        email->setText(status.SignedIn ? status.Email : QStringLiteral("未连接 Google 账号"));
    if (auto* connected = Control<QLabel>(QStringLiteral("TxtGDriveConnected")))
        connected->setText(status.SignedIn ? QStringLiteral("已连接") : QStringLiteral("未连接"));
    if (QWidget* dot = Control(QStringLiteral("GDriveStatusDot")))
        Controls::StyleClasses::Set(dot, QStringLiteral("on"), status.SignedIn);
    UpdateGDriveAccountLine();
    if (QWidget* login = Control(QStringLiteral("BtnGDriveLogin")))
        login->setVisible(!status.SignedIn);
    if (QWidget* logout = Control(QStringLiteral("BtnGDriveLogout")))
        logout->setVisible(status.SignedIn);
    auto* avatar = Control<Controls::Ellipse>(QStringLiteral("GDriveAvatar"));
    if (!status.SignedIn) {
        if (avatar)
            avatar->SetFillResource(QStringLiteral("OztRowBgBrush"));
        return;
    }
    if (status.Avatar.trimmed().isEmpty()) {
        AppLogger::Warn(QStringLiteral("Google 头像 URL 为空，跳过加载"));
        return;
    }
    (void)LoadGDriveAvatarAsync(status.Avatar);
}

QCoro::Task<void> SettingsWindow::LoadGDriveAvatarAsync(QString address)
{
    AppLogger::Info(QStringLiteral("开始加载 Google 头像，URL=") + address);
    const QPointer<SettingsWindow> self(this);
    const QUrl url(address);
    QString failure;
    QImage image;
    if (!Core::Net::HttpClient::IsHttpUrl(url)) {
        failure = QStringLiteral("invalid_argument：头像地址不是 http 或 https");
    } else {
        Core::Net::HttpRequest request;
        request.Url = url;
        request.Timeout = std::chrono::seconds(15);
        request.MaxBodyBytes = MaxAvatarBytes;
        QFuture<Core::Net::HttpResponse> sending = Core::Net::HttpClient::Shared().SendAsync(std::move(request));
        const Core::Net::HttpResponse response = co_await sending;
        if (response.Outcome != Core::Net::HttpOutcome::Completed) {
            failure = QStringLiteral("HttpRequestException：") + response.ErrorText;
        } else if (!Core::Net::IsSuccessStatus(response.Status)) {
            failure = QStringLiteral("HttpRequestException：HTTP ") + QString::number(response.Status);
        } else {
            QBuffer buffer;
            buffer.setData(response.Body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAllocationLimit(AvatarAllocationMb);
            image = reader.read();
            if (image.isNull())
                failure = QStringLiteral("ImageDecodeException：") + reader.errorString();
        }
    }
    if (!failure.isEmpty()) {
        AppLogger::Warn(QStringLiteral("Google 头像加载失败：") + failure);
        co_return;
    }
    // A sign-out while the picture came keeps the plain fill.
    if (!self || !self->m_gdriveConnected)
        co_return;
    if (auto* avatar = self->Control<Controls::Ellipse>(QStringLiteral("GDriveAvatar")))
        avatar->SetFillImage(image);
    AppLogger::Info(QStringLiteral("Google 头像加载成功"));
}

void SettingsWindow::UpdateGDriveAccountLine()
{
    auto* line = Control<QLabel>(QStringLiteral("TxtGDriveStatus"));
    if (!line)
        return;
    if (!m_gdriveConnected) {
        line->setText(QStringLiteral("点右侧按钮，在浏览器里完成 Google 授权。"));
        return;
    }
    const std::optional<UtcTimestamp> last = m_autoSync ? m_autoSync->GetLastSuccess() : std::nullopt;
    line->setText(last ? QStringLiteral("上次同步 · ") + LocalTimeText(*last) : QStringLiteral("暂无成功同步记录"));
}

void SettingsWindow::OnGDriveLoginClick(QObject*)
{
    (void)GDriveLoginAsync();
}

QCoro::Task<void> SettingsWindow::GDriveLoginAsync()
{
    const QPointer<SettingsWindow> self(this);
    CancelGDriveLogin();
    m_gdrive = GoogleDriveSyncService::Create(m_settings);
    const std::shared_ptr<GoogleDriveSyncService> service = m_gdrive;
    const int signIn = ++m_gdriveSignIn;
    auto* login = Control<QAbstractButton>(QStringLiteral("BtnGDriveLogin"));
    if (login)
        login->setEnabled(false);
    std::optional<QString> error;
    try {
        auto starting = service->StartLoginAsync(m_environment.OpenGoogleSignIn);
        error = co_await starting;
    } catch (const std::exception& failure) {
        error = QStringLiteral("Google 登录失败：") + QString::fromStdString(failure.what());
    }
    if (!self || self->m_closed || signIn != self->m_gdriveSignIn)
        co_return;
    if (error) {
        if (login)
            login->setEnabled(true);
        ShowError(*error);
        co_return;
    }
    ShowBusy(QStringLiteral("已打开浏览器，请完成 Google 授权…"));
    if (login)
        login->setText(QStringLiteral("等待授权…"));
    PollGDriveLogin(0, signIn);
}

void SettingsWindow::PollGDriveLogin(int attempt, int signIn)
{
    // Each poll waits first; the chain ends with the window or a newer sign-in.
    m_environment.Delay(LoginPollMs, this, [this, attempt, signIn] {
        if (m_closed || signIn != m_gdriveSignIn || !m_gdrive)
            return;
        auto* login = Control<QAbstractButton>(QStringLiteral("BtnGDriveLogin"));
        const GoogleDriveSyncService::LoginOutcome outcome = m_gdrive->GetLoginOutcome();
        if (!outcome.Finished) {
            if (attempt + 1 < LoginPolls) {
                PollGDriveLogin(attempt + 1, signIn);
                return;
            }
            ShowError(QStringLiteral("Google 登录超时，请重试。"));
            if (login) {
                login->setEnabled(true);
                login->setText(LoginCaption);
            }
            m_gdrive->CancelLogin();
            return;
        }
        if (login) {
            login->setEnabled(true);
            login->setText(LoginCaption);
        }
        if (outcome.Succeeded) {
            UpdateGDriveStatusUi(m_gdrive->GetStatus());
            ShowStatusCore(QStringLiteral("Google Drive 连接成功！"), StatusInfo);
        } else {
            UpdateGDriveStatusUi();
            ShowError(QStringLiteral("Google 登录失败：") + outcome.Error.value_or(QString()));
        }
    });
}

void SettingsWindow::CancelGDriveLogin()
{
    ++m_gdriveSignIn;
    if (m_gdrive)
        m_gdrive->CancelLogin();
}

void SettingsWindow::ResetCloudSignInService()
{
    CancelGDriveLogin();
    m_gdrive = GoogleDriveSyncService::Create(m_settings);
    UpdateGDriveStatusUi();
}

void SettingsWindow::OnGDriveLogoutClick(QObject*)
{
    (void)GDriveLogoutAsync();
}

QCoro::Task<void> SettingsWindow::GDriveLogoutAsync()
{
    if (!m_gdrive)
        co_return;
    const QPointer<SettingsWindow> self(this);
    const std::shared_ptr<GoogleDriveSyncService> service = m_gdrive;
    auto* logout = Control<QAbstractButton>(QStringLiteral("BtnGDriveLogout"));
    if (logout)
        logout->setEnabled(false);
    try {
        auto leaving = service->LogoutAsync();
        co_await leaving;
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("退出 Google 登录失败。"), error);
    }
    if (!self)
        co_return;
    UpdateGDriveStatusUi();
    ShowStatusCore(QStringLiteral("已断开 Google Drive 连接。"), StatusInfo);
    if (logout)
        logout->setEnabled(true);
}

// ---- sync now and the versions window

void SettingsWindow::OnCloudVersionsClick(QObject*)
{
    (void)OpenCloudVersionsAsync();
}

QCoro::Task<void> SettingsWindow::OpenCloudVersionsAsync()
{
    AutoSaveSettings();
    const QPointer<SettingsWindow> self(this);
    auto showing = CloudVersionsWindow::ShowAsync(
        m_autoSync,
        [self] {
            if (self)
                self->AutoSaveSettings();
        },
        this);
    co_await showing;
}

void SettingsWindow::OnCloudSyncNowClick(QObject*)
{
    (void)CloudSyncNowAsync();
}

QCoro::Task<void> SettingsWindow::CloudSyncNowAsync()
{
    AutoSaveSettings();
    if (m_lastCloudReport && m_lastCloudReport->State == CloudSyncState::Conflict) {
        auto opening = OpenCloudVersionsAsync();
        co_await opening;
        co_return;
    }
    if (!m_autoSync)
        co_return;
    const QPointer<Core::CloudSync::CloudAutoSyncService> service = m_autoSync;
    auto running = service->SynchronizeAsync();
    co_await running;
}

// ---- manual backups

std::optional<WebDavSyncService> SettingsWindow::CreateWebDavService()
{
    const QLineEdit* urlBox = Box(QStringLiteral("TxtWebDavUrl"));
    const QString url = urlBox ? urlBox->text().trimmed() : QString();
    if (url.isEmpty()) {
        ShowError(QStringLiteral("请先填写 WebDAV 地址。"));
        return std::nullopt;
    }
    const QLineEdit* user = Box(QStringLiteral("TxtWebDavUsername"));
    const QLineEdit* password = Box(QStringLiteral("TxtWebDavPassword"));
    return WebDavSyncService(url, user ? user->text().trimmed() : QString(), password ? password->text() : QString(),
                             m_environment.WebDavLimits);
}

QString SettingsWindow::WebDavFileNameForTransfer() const
{
    const QLineEdit* box = Box(QStringLiteral("TxtWebDavFileName"));
    const QString name = box ? box->text().trimmed() : QString();
    return name.isEmpty() ? DefaultFileName : name;
}

QString SettingsWindow::CloudSecretsUploadNote() const
{
    return m_settings->CloudSyncSecrets ? QString() : QStringLiteral("本次未上传密钥与凭据。");
}

QString SettingsWindow::CloudRestoreNote(const CloudSyncResult& result)
{
    return result.LegacyEnvelope ? QStringLiteral("旧版备份不含动作与快捷键，二者保持本机原状。") : QString();
}

void SettingsWindow::SetCloudCardBusy(bool google, bool busy, const QString& uploadCaption)
{
    const QStringList names = google
                                  ? QStringList{QStringLiteral("BtnGDriveUpload"), QStringLiteral("BtnGDriveDownload"),
                                                QStringLiteral("BtnGDriveLogout")}
                                  : QStringList{QStringLiteral("BtnWebDavUpload"), QStringLiteral("BtnWebDavDownload"),
                                                QStringLiteral("BtnWebDavTest")};
    for (const QString& name : names) {
        if (QWidget* button = Control(name))
            button->setEnabled(!busy);
    }
    if (auto* upload = Control<QAbstractButton>(names.first()))
        upload->setText(uploadCaption);
    m_manualCloudTransfer = busy;
}

void SettingsWindow::OnGDriveUploadClick(QObject*)
{
    (void)ManualUploadAsync(true);
}

void SettingsWindow::OnWebDavUploadClick(QObject*)
{
    (void)ManualUploadAsync(false);
}

void SettingsWindow::OnGDriveDownloadClick(QObject*)
{
    (void)ManualRestoreAsync(true);
}

void SettingsWindow::OnWebDavDownloadClick(QObject*)
{
    (void)ManualRestoreAsync(false);
}

bool SettingsWindow::CanStartManualTransfer(bool google, std::optional<WebDavSyncService>& webdav)
{
    if (m_manualCloudTransfer)
        return false;
    if (google && !m_gdrive) {
        ShowError(QStringLiteral("请先登录 Google Drive。"));
        return false;
    }
    if (!google) {
        webdav = CreateWebDavService();
        if (!webdav)
            return false;
    }
    return true;
}

QCoro::Task<void> SettingsWindow::ManualUploadAsync(bool google)
{
    std::optional<WebDavSyncService> webdav;
    if (!CanStartManualTransfer(google, webdav))
        co_return;
    const std::shared_ptr<GoogleDriveSyncService> service = m_gdrive;
    const QString fileName = WebDavFileNameForTransfer();
    const QPointer<SettingsWindow> self(this);
    SetCloudCardBusy(google, true, QStringLiteral("上传中…"));
    HideStatus();
    Core::CloudSync::OperationLease lease = co_await Core::CloudSync::CloudSnapshot::EnterOperationAsync();
    if (!self)
        co_return;
    CloudSyncResult result;
    try {
        AutoSaveSettings();
        const QString envelope = CloudConfigHelper().BuildEnvelope(m_settings->CloudSyncSecrets);
        if (google) {
            auto uploading = service->UploadAsync(envelope);
            result = co_await uploading;
        } else {
            auto uploading = webdav->UploadAsync(envelope, fileName);
            result = co_await uploading;
        }
    } catch (const std::exception& error) {
        result = CloudSyncResult::Fail(QString::fromStdString(error.what()));
    }
    lease.Dispose();
    if (!self)
        co_return;
    if (result.Succeeded) {
        if (google)
            UpdateGDriveStatusUi();
        ShowStatusCore(
            (google ? QStringLiteral("配置已上传至 Google Drive。") : QStringLiteral("配置已上传至 WebDAV。")) +
                CloudSecretsUploadNote(),
            StatusInfo);
    } else {
        if (google && result.AuthRequired)
            UpdateGDriveStatusUi();
        ShowError(QStringLiteral("上传失败：") + result.Message);
    }
    SetCloudCardBusy(google, false, UploadCaption);
}

QCoro::Task<void> SettingsWindow::ManualRestoreAsync(bool google)
{
    std::optional<WebDavSyncService> webdav;
    if (!CanStartManualTransfer(google, webdav))
        co_return;
    const std::shared_ptr<GoogleDriveSyncService> service = m_gdrive;
    const QString fileName = WebDavFileNameForTransfer();
    const QPointer<SettingsWindow> self(this);
    SetCloudCardBusy(google, true, QStringLiteral("恢复中…"));
    HideStatus();
    Core::CloudSync::OperationLease lease = co_await Core::CloudSync::CloudSnapshot::EnterOperationAsync();
    if (!self)
        co_return;
    CloudSyncResult download;
    try {
        if (google) {
            auto downloading = service->DownloadAsync();
            download = co_await downloading;
        } else {
            auto downloading = webdav->DownloadAsync(fileName);
            download = co_await downloading;
        }
    } catch (const std::exception& error) {
        download = CloudSyncResult::Fail(QString::fromStdString(error.what()));
    }
    if (!self)
        co_return;
    if (download.Succeeded) {
        const CloudSyncResult imported = CloudConfigHelper().ImportFromJson(download.Content);
        if (imported.Succeeded) {
            try {
                ReloadAllFromDisk(imported.SidecarsRestored, false);
            } catch (const std::exception& error) {
                AppLogger::Error(QStringLiteral("恢复后重新加载设置失败。"), error);
            }
            ShowStatusCore(
                (google ? QStringLiteral("配置已从 Google Drive 恢复。") : QStringLiteral("配置已从 WebDAV 恢复。")) +
                    CloudRestoreNote(imported),
                StatusInfo);
        } else {
            ShowError(QStringLiteral("恢复失败：") + imported.Message);
        }
    } else {
        if (google && download.AuthRequired)
            UpdateGDriveStatusUi();
        ShowError(download.RemoteMissing ? QStringLiteral("云端暂无配置文件，请先上传。")
                                         : QStringLiteral("恢复失败：") + download.Message);
    }
    lease.Dispose();
    SetCloudCardBusy(google, false, UploadCaption);
}

void SettingsWindow::OnWebDavTestClick(QObject*)
{
    (void)WebDavTestAsync();
}

QCoro::Task<void> SettingsWindow::WebDavTestAsync()
{
    std::optional<WebDavSyncService> webdav = CreateWebDavService();
    if (!webdav)
        co_return;
    const QPointer<SettingsWindow> self(this);
    auto* test = Control<QAbstractButton>(QStringLiteral("BtnWebDavTest"));
    if (test) {
        test->setEnabled(false);
        test->setText(QStringLiteral("测试中…"));
    }
    HideStatus();
    auto testing = webdav->TestConnectionAsync();
    const CloudSyncResult result = co_await testing;
    if (!self)
        co_return;
    if (result.Succeeded)
        ShowStatusCore(QStringLiteral("WebDAV 连接测试成功！"), StatusInfo);
    else
        ShowError(QStringLiteral("连接测试失败：") + result.Message);
    if (test) {
        test->setEnabled(true);
        test->setText(QStringLiteral("测试连接"));
    }
}

// ---- backup files

QCoro::Task<std::optional<QString>> SettingsWindow::PickCloudBackupFileAsync(bool save)
{
    auto* dialog = new QFileDialog(this, save ? QStringLiteral("导出配置备份") : QStringLiteral("导入配置备份"));
    dialog->setObjectName(QStringLiteral("CloudBackupFileDialog"));
    dialog->setNameFilter(QStringLiteral("JSON 配置文件 (*.json)"));
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("json"));
        dialog->selectFile(QStringLiteral("Tamrix-config-backup"));
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard)
        co_return std::nullopt;
    const QList<QUrl> chosenUrls = guard->selectedUrls();
    guard->deleteLater();
    if (result != QDialog::Accepted || chosenUrls.isEmpty())
        co_return std::nullopt;
    const QUrl chosen = chosenUrls.constFirst();
    if (!chosen.isLocalFile()) {
        ShowError(QStringLiteral("无法获取文件路径。"));
        co_return std::nullopt;
    }
    co_return chosen.toLocalFile();
}

void SettingsWindow::OnCloudExportClick(QObject*)
{
    (void)CloudExportAsync();
}

QCoro::Task<void> SettingsWindow::CloudExportAsync()
{
    const QPointer<SettingsWindow> self(this);
    try {
        auto picking = PickCloudBackupFileAsync(true);
        const std::optional<QString> path = co_await picking;
        if (!self || !path)
            co_return;
        AutoSaveSettings();
        Core::CloudSync::OperationLease lease = co_await Core::CloudSync::CloudSnapshot::EnterOperationAsync();
        if (!self)
            co_return;
        const CloudSyncResult result = CloudConfigHelper().ExportToFile(*path);
        lease.Dispose();
        if (result.Succeeded)
            ShowStatusCore(QStringLiteral("配置已导出到：") + *path, StatusInfo);
        else
            ShowError(QStringLiteral("导出失败：") + result.Message);
    } catch (const std::exception& error) {
        if (self)
            ShowError(QStringLiteral("导出失败：") + QString::fromStdString(error.what()));
    }
}

void SettingsWindow::OnCloudImportClick(QObject*)
{
    (void)CloudImportAsync();
}

QCoro::Task<void> SettingsWindow::CloudImportAsync()
{
    const QPointer<SettingsWindow> self(this);
    try {
        auto picking = PickCloudBackupFileAsync(false);
        const std::optional<QString> path = co_await picking;
        if (!self || !path)
            co_return;
        Core::CloudSync::OperationLease lease = co_await Core::CloudSync::CloudSnapshot::EnterOperationAsync();
        if (!self)
            co_return;
        const CloudSyncResult result = CloudConfigHelper().ImportFromFile(*path);
        if (result.Succeeded) {
            ReloadAllFromDisk(result.SidecarsRestored, false);
            ShowStatusCore(QStringLiteral("配置已从备份文件恢复。") + CloudRestoreNote(result), StatusInfo);
        } else {
            ShowError(QStringLiteral("导入失败：") + result.Message);
        }
    } catch (const std::exception& error) {
        if (self)
            ShowError(QStringLiteral("导入失败：") + QString::fromStdString(error.what()));
    }
}

} // namespace Ostrane::Windows
