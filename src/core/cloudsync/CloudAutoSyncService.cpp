#include "core/cloudsync/CloudAutoSyncService.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/cloudsync/CloudRequestTimeoutException.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/GoogleDriveRevisionTransport.h"
#include "core/cloudsync/GoogleDriveSyncService.h"
#include "core/cloudsync/GoogleEndpoints.h"
#include "core/cloudsync/WebDavRevisionTransport.h"
#include "core/settings/AppSettings.h"
#include "platform/filesystem/FolderChangeWatcher.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/network/NetworkAvailability.h"

#include <QDir>
#include <QPointer>
#include <QStringList>

#include <stdexcept>
#include <system_error>

namespace Ostrane::Core::CloudSync {
namespace {

using namespace std::chrono_literals;

constexpr qint64 TicksPerSecond = UtcTimestamp::TicksPerSecond;

UtcTimestamp Plus(UtcTimestamp time, qint64 seconds)
{
    return UtcTimestamp::FromTicks(time.Ticks() + seconds * TicksPerSecond);
}

qint64 TicksBetween(UtcTimestamp from, UtcTimestamp to)
{
    return to.Ticks() - from.Ticks();
}

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString MessageOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

CloudAutoSyncService::CloudAutoSyncService(CanApplyNow canApplyNow, ApplyConfiguration applyConfiguration,
                                           Environment environment)
    : m_settingsDirectory(environment.SettingsDirectory.isEmpty() ? AppSettings::SettingsDirectory()
                                                                  : environment.SettingsDirectory)
    , m_canApplyNow(std::move(canApplyNow))
    , m_applyConfiguration(std::move(applyConfiguration))
    , m_clock(environment.Clock ? std::move(environment.Clock) : std::make_shared<SystemSyncClock>())
    , m_requestTimeout(environment.RequestTimeout)
{
    const UtcTimestamp now = m_clock->Now();
    m_dueAt = Plus(now, 2);
    m_lastTickAt = now;
    m_engine = std::make_shared<CloudSyncEngine>(m_settingsDirectory);

    QDir().mkpath(m_settingsDirectory);
    m_watcher = std::make_unique<Platform::FolderChangeWatcher>(
        m_settingsDirectory, [this](const QString& name) { OnFileChanged(name); }, [this] { m_dirty.store(1); });

    m_network =
        environment.Network ? std::move(environment.Network) : std::make_unique<Platform::NetworkAvailability>();
    connect(m_network.get(), &Platform::NetworkAvailability::BecameAvailable, this,
            &CloudAutoSyncService::OnNetworkAvailable);

    m_clock->StartTicks(2s, [this] { (void)TickAsync(); });
}

CloudAutoSyncService::~CloudAutoSyncService()
{
    Dispose();
}

QString CloudAutoSyncService::SettingsStamp(const AppSettings& settings)
{
    const QStringList parts{Bool(settings.CloudAutoSync),    settings.CloudSyncProvider,
                            Bool(settings.CloudSyncSecrets), settings.WebDavUrl,
                            settings.WebDavUsername,         settings.WebDavPassword,
                            settings.WebDavFileName,         settings.GoogleDriveUserEmail,
                            settings.GoogleDriveClientId,    settings.GoogleDriveClientSecret,
                            settings.GoogleDriveRefreshToken};
    return CloudSnapshot::Digest(parts.join(u'\n'));
}

std::unique_ptr<ICloudRevisionTransport>
CloudAutoSyncService::CreateTransport(const AppSettings& settings, std::shared_ptr<GoogleDriveSyncService> signIn,
                                      std::optional<std::chrono::milliseconds> requestTimeout)
{
    if (settings.CloudSyncProvider == u"gdrive") {
        GoogleDriveRevisionTransport::TokenSource tokens = [signIn](std::stop_token cancel) -> QCoro::Task<QString> {
            if (!signIn)
                co_return QString();
            co_return co_await signIn->GetAutomaticSyncTokenAsync(std::move(cancel));
        };
        const GoogleEndpoints& endpoints = GoogleEndpoints::Current();
        return std::make_unique<GoogleDriveRevisionTransport>(
            settings.GoogleDriveUserEmail, settings.GoogleDriveClientId, std::move(tokens), nullptr,
            QString::fromUtf8(endpoints.DriveFiles.toEncoded()), QString::fromUtf8(endpoints.DriveUpload.toEncoded()));
    }
    return std::make_unique<WebDavRevisionTransport>(settings.WebDavUrl, settings.WebDavUsername,
                                                     settings.WebDavPassword, settings.WebDavFileName, nullptr,
                                                     requestTimeout);
}

CloudSyncEngine::CaptureLocal CloudAutoSyncService::LocalSource() const
{
    return [folder = m_settingsDirectory] {
        return CloudSnapshot::Capture(folder, AppSettings::Current()->CloudSyncSecrets);
    };
}

void CloudAutoSyncService::RequestCheck()
{
    if (IsDisposed())
        return;
    m_needsReconnect = false;
    m_dueAt = m_clock->Now();
    m_dirty.store(1);
}

void CloudAutoSyncService::Dispose()
{
    if (IsDisposed())
        return;
    m_lifetime.request_stop();
    m_dirty.store(0);
    m_clock->StopTicks();
    m_watcher.reset();
    if (m_network)
        disconnect(m_network.get(), nullptr, this, nullptr);
}

void CloudAutoSyncService::OnFileChanged(const QString& fileName)
{
    if (CloudSnapshot::SyncedFileNames().contains(fileName, Qt::CaseSensitive))
        m_dirty.exchange(1);
}

void CloudAutoSyncService::OnNetworkAvailable()
{
    if (!IsDisposed() && !m_needsReconnect)
        m_dueAt = m_clock->Now();
}

void CloudAutoSyncService::Publish(CloudSyncReport report)
{
    m_report = std::move(report);
    emit Changed(m_report);
}

std::optional<UtcTimestamp> CloudAutoSyncService::GetLastSuccess() const
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    if (settings->CloudSyncProvider == u"none")
        return std::nullopt;
    try {
        return m_engine->ReadLastSuccess(CreateTransport(*settings)->Scope());
    } catch (const std::exception&) {
        return std::nullopt; // unreadable baseline or unusable target: no last success
    }
}

QCoro::Task<void> CloudAutoSyncService::TickAsync()
{
    if (m_busy || IsDisposed())
        co_return;
    QPointer<CloudAutoSyncService> self(this);
    try {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        const UtcTimestamp now = m_clock->Now();
        const QString stamp = SettingsStamp(*settings);
        if (stamp != m_lastStamp) {
            m_lastStamp = stamp;
            m_needsReconnect = false;
            m_failureCount = 0;
            m_firstPendingAt.reset();
            m_lastPendingAt.reset();
            m_lastLocalHash.clear();
            m_dueAt = now;
            m_dirty.store(1);
            Publish({CloudSyncState::Checking, QStringLiteral("同步目标或范围已变化，等待检查。"), GetLastSuccess(),
                     std::nullopt, QString()});
        }
        if (!settings->CloudAutoSync || settings->CloudSyncProvider == u"none") {
            const std::optional<UtcTimestamp> lastSuccess = GetLastSuccess();
            if (m_report.State != CloudSyncState::Disabled || m_report.LastSuccess != lastSuccess)
                Publish({CloudSyncState::Disabled, QStringLiteral("自动同步已关闭。"), lastSuccess, std::nullopt,
                         QString()});
            m_lastTickAt = now;
            co_return;
        }
        if (TicksBetween(m_lastTickAt, now) > 60 * TicksPerSecond)
            m_dueAt = now;
        m_lastTickAt = now;

        if (m_dirty.exchange(0) == 1) {
            const QString hash = CloudSnapshot::Capture(m_settingsDirectory, settings->CloudSyncSecrets).Hash();
            if (!m_lastLocalHash.isEmpty() && m_lastLocalHash != hash) {
                if (!m_firstPendingAt)
                    m_firstPendingAt = now;
                m_lastPendingAt = now;
                if (m_report.State != CloudSyncState::Conflict &&
                    m_report.State != CloudSyncState::AuthenticationRequired)
                    Publish({CloudSyncState::PendingUpload, QStringLiteral("配置已保存，等待自动同步。"),
                             m_report.LastSuccess, std::nullopt, QString()});
            }
            m_lastLocalHash = hash;
        }

        bool due = false;
        if (!m_needsReconnect) {
            due = (m_lastPendingAt && TicksBetween(*m_lastPendingAt, now) >= 10 * TicksPerSecond) ||
                  (m_firstPendingAt && TicksBetween(*m_firstPendingAt, now) >= 60 * TicksPerSecond);
            due = due || now >= m_dueAt;
            due = due || (m_report.State == CloudSyncState::PendingApply && m_canApplyNow && m_canApplyNow());
        }
        if (due)
            co_await SynchronizeAsync();
    } catch (...) {
        if (self)
            Failure(std::current_exception(), std::nullopt);
    }
}

QCoro::Task<void> CloudAutoSyncService::SynchronizeAsync(std::optional<CloudSyncChoice> choice)
{
    if (m_busy || IsDisposed())
        co_return;
    std::shared_ptr<AppSettings> settings = AppSettings::Current();
    if (settings->CloudSyncProvider == u"none" || (!choice && !settings->CloudAutoSync))
        co_return;

    QPointer<CloudAutoSyncService> self(this);
    m_busy = true;
    const QString stamp = SettingsStamp(*settings);
    const UtcTimestamp started = m_clock->Now();
    const std::shared_ptr<CloudSyncClock> clock = m_clock;
    const CloudSyncReport fallback = stamp == m_lastStamp
                                         ? m_report
                                         : CloudSyncReport{CloudSyncState::Disabled, QStringLiteral("同步目标已变化。"),
                                                           GetLastSuccess(), std::nullopt, QString()};
    Publish({CloudSyncState::Checking, QStringLiteral("正在检查本机与云端配置…"), fallback.LastSuccess, std::nullopt,
             QString()});

    // Held by this frame, so that a run outliving the service stays sound.
    const std::shared_ptr<CloudSyncEngine> engine = m_engine;
    const std::stop_token lifetime = m_lifetime.get_token();
    std::exception_ptr failure;
    // Only the source of this run's access tokens.
    const std::shared_ptr<GoogleDriveSyncService> signIn =
        settings->CloudSyncProvider == u"gdrive" ? GoogleDriveSyncService::Create(settings) : nullptr;
    try {
        const std::unique_ptr<ICloudRevisionTransport> transport = CreateTransport(*settings, signIn, m_requestTimeout);
        const CloudSyncEngine::StillValid stillValid = [self, stamp] {
            return self && !self->IsDisposed() && SettingsStamp(*AppSettings::Current()) == stamp;
        };
        const CloudSyncEngine::CaptureLocal captureLocal = LocalSource();
        CloudSyncReport result =
            co_await engine->RunAsync(*transport, captureLocal, m_applyConfiguration, stillValid, lifetime, choice);
        if (!self || self->IsDisposed())
            co_return;
        Publish(std::move(result));
        m_failureCount = 0;
        m_needsReconnect = false;
        m_lastLocalHash = CloudSnapshot::Capture(m_settingsDirectory, AppSettings::Current()->CloudSyncSecrets).Hash();
        const UtcTimestamp now = m_clock->Now();
        if (m_report.State == CloudSyncState::PendingUpload) {
            m_firstPendingAt = now;
            m_lastPendingAt = now;
        } else {
            m_firstPendingAt.reset();
            m_lastPendingAt.reset();
        }
        m_dueAt = Plus(now, 5 * 60);
    } catch (...) {
        failure = std::current_exception();
    }
    if (signIn)
        signIn->CancelLogin();
    if (!self)
        co_return;
    if (failure && !(IsDisposed() && lifetime.stop_requested())) {
        m_report = fallback;
        const double seconds = double(TicksBetween(started, clock->Now())) / double(TicksPerSecond);
        Failure(failure, seconds);
    }
    m_lastTickAt = m_clock->Now();
    m_busy = false;
}

QCoro::Task<CloudSyncHistory> CloudAutoSyncService::ReadHistoryAsync(std::stop_token cancel)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    if (settings->CloudSyncProvider == u"none")
        throw Platform::InvalidOperationError(QStringLiteral("请先选择并连接云存储服务。"));
    const QString stamp = SettingsStamp(*settings);
    std::stop_source linked;
    const std::stop_token lifetime = m_lifetime.get_token();
    std::stop_callback<std::function<void()>> fromLifetime(lifetime, [&linked] { linked.request_stop(); });
    std::stop_callback<std::function<void()>> fromCaller(cancel, [&linked] { linked.request_stop(); });
    const std::shared_ptr<CloudSyncEngine> engine = m_engine;
    // Lends its tokens to this read; it ends with the read.
    const std::shared_ptr<GoogleDriveSyncService> signIn =
        settings->CloudSyncProvider == u"gdrive" ? GoogleDriveSyncService::Create(settings) : nullptr;
    const std::unique_ptr<ICloudRevisionTransport> transport = CreateTransport(*settings, signIn, m_requestTimeout);
    QPointer<CloudAutoSyncService> self(this);
    const CloudSyncEngine::CaptureLocal captureLocal = LocalSource();
    const CloudSyncEngine::StillValid stillValid = [self, stamp] {
        return self && !self->IsDisposed() && SettingsStamp(*AppSettings::Current()) == stamp;
    };
    CloudSyncHistory history =
        co_await engine->ReadHistoryAsync(captureLocal, *transport, stillValid, linked.get_token());
    co_return history;
}

void CloudAutoSyncService::Failure(std::exception_ptr error, std::optional<double> seconds)
{
    if (IsDisposed())
        return;
    QString typeName = QStringLiteral("Exception");
    QString message;
    bool canceled = false;
    QString details;
    try {
        std::rethrow_exception(error);
    } catch (const CloudTransportException& transport) {
        m_needsReconnect = transport.NeedsReconnect();
        typeName = ExceptionTypeName(transport);
        message = transport.Message();
        if (transport.StatusCode())
            details = QStringLiteral(" HTTP=") + QString::number(*transport.StatusCode()) + QStringLiteral(" reason=") +
                      transport.Reason().value_or(QStringLiteral("unknown"));
    } catch (const CloudRequestTimeoutException& timeout) {
        m_needsReconnect = false;
        typeName = ExceptionTypeName(timeout);
        message = timeout.Message();
        details = u' ' + message;
    } catch (const OperationCanceledError& cancel) {
        m_needsReconnect = false;
        typeName = ExceptionTypeName(cancel);
        canceled = true;
    } catch (const std::exception& other) {
        m_needsReconnect = false;
        typeName = ExceptionTypeName(other);
        message = MessageOf(other);
    } catch (...) {
        m_needsReconnect = false;
    }

    ++m_failureCount;
    const qint64 backOff = m_failureCount == 1 ? 30 : m_failureCount == 2 ? 60 : 300;
    m_dueAt = Plus(m_clock->Now(), backOff);
    m_firstPendingAt.reset();
    m_lastPendingAt.reset();

    CloudSyncReport report{CloudSyncState::Retry, QString(), m_report.LastSuccess, std::nullopt, QString()};
    if (m_needsReconnect) {
        report.State = CloudSyncState::AuthenticationRequired;
        report.Message = QStringLiteral("需要重新连接：") + message;
    } else {
        report.Message = (AppSettings::Current()->CloudAutoSync ? QStringLiteral("同步未完成，将自动重试：")
                                                                : QStringLiteral("使用版本未完成，请重试：")) +
                         (canceled ? QStringLiteral("请求超时。") : message);
    }
    Publish(std::move(report));

    QString line = QStringLiteral("自动云同步：") +
                   (m_needsReconnect ? QStringLiteral("需要重新连接") : QStringLiteral("等待重试")) +
                   QStringLiteral("（") + typeName + QStringLiteral("）") + details;
    if (seconds)
        line += QStringLiteral(" 本轮耗时=") + QString::number(*seconds, 'f', 1) + u's';
    AppLogger::Warn(line);
}

} // namespace Ostrane::Core::CloudSync
