#include "core/deps/DependencyManager.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "core/deps/DepDownloadErrors.h"
#include "core/deps/DepPackageUnpack.h"
#include "core/deps/DepProgressMeter.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyFailedException.h"
#include "core/deps/DownloadSlot.h"
#include "core/net/HttpClient.h"
#include "core/recording/FfmpegLocator.h"
#include "core/settings/AppSettings.h"
#include "core/update/ReleaseChannel.h"
#include "platform/native/InvalidOperationError.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QPromise>
#include <QStorageInfo>
#include <QThread>
#include <QtConcurrent>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace Ostrane::Core {

namespace {

using Platform::InvalidOperationError;

struct Runtime
{
    QString Error;
    QString Version;
    // The active run's cancellation; none between runs.
    std::shared_ptr<std::stop_source> Cts;
    // The active or last run.
    QFuture<bool> RunTask;
    DepProgressMeter Meter;
    qint64 DoneBytes = 0;
    qint64 TotalBytes = 0;
    qint64 InstalledBytes = 0;
    double BytesPerSecond = 0;
    DepState State = DepState::Absent;
    bool Replacing = false;
};

std::optional<qint64> StorageFreeSpace(const QString& folder)
{
    // The folder may not exist yet: its nearest existing parent is on the same drive.
    QFileInfo probe(folder);
    while (!probe.exists() && !probe.isRoot() && probe.absolutePath() != probe.absoluteFilePath())
        probe = QFileInfo(probe.absolutePath());
    const QStorageInfo storage(probe.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage.bytesAvailable();
}

struct Manager
{
    Manager()
    {
        Events = new DependencyEvents;
        Worker.setObjectName(QStringLiteral("DependencyManager"));
        Context = new QObject;
        Context->moveToThread(&Worker);
        Worker.start();
        LockTable = DependencyCatalog::LoadLock();
    }

    QMutex Gate;
    QList<std::pair<QString, std::shared_ptr<Runtime>>> Runtimes;
    DownloadSlot DownloadQueue;
    std::shared_ptr<const DepManifest> Manifest;
    DepLockTable LockTable;
    std::optional<UtcTimestamp> LastManifestFetchUtc;

    // Outside the gate: set by tests before any run.
    DependencyManager::Clock Clock = [] { return UtcTimestamp::Now(); };
    DependencyManager::Limits Limits;
    DependencyManager::FreeSpaceProbe FreeSpace = StorageFreeSpace;

    DependencyEvents* Events = nullptr;
    // Runs live on this thread's event loop.
    QThread Worker;
    QObject* Context = nullptr;
};

// Lives for the whole process, its worker thread too.
Manager& M()
{
    static Manager* manager = new Manager;
    return *manager;
}

std::shared_ptr<Runtime> RtLocked(const QString& id)
{
    Manager& m = M();
    for (const auto& [key, runtime] : m.Runtimes) {
        if (key.compare(id, Qt::CaseInsensitive) == 0)
            return runtime;
    }
    auto runtime = std::make_shared<Runtime>();
    m.Runtimes.append({id, runtime});
    return runtime;
}

std::shared_ptr<Runtime> Rt(const QString& id)
{
    QMutexLocker lock(&M().Gate);
    return RtLocked(id);
}

bool IsBusy(DepState state)
{
    return state == DepState::Queued || state == DepState::Downloading || state == DepState::Verifying;
}

void RefreshStatesFromLockLocked()
{
    Manager& m = M();
    if (!m.Manifest)
        return;
    for (const DepPackageDef& package : m.Manifest->Packages) {
        const std::shared_ptr<Runtime> runtime = RtLocked(package.Id);
        if (IsBusy(runtime->State))
            continue;
        if (DependencyCatalog::IsReady(m.LockTable, package)) {
            runtime->State = DepState::Ready;
            runtime->InstalledBytes = package.InstalledBytes();
        } else {
            runtime->State = runtime->State == DepState::Failed ? DepState::Failed : DepState::Absent;
        }
        runtime->Version = package.Version;
    }
}

std::shared_ptr<const DepManifest> CurrentManifestLocked()
{
    Manager& m = M();
    if (!m.Manifest)
        m.Manifest = DependencyCatalog::LoadCachedManifest();
    if (m.Manifest)
        RefreshStatesFromLockLocked();
    return m.Manifest;
}

void SetState(const std::shared_ptr<Runtime>& runtime, const QString& id, DepState state)
{
    {
        QMutexLocker lock(&M().Gate);
        runtime->State = state;
        if (state == DepState::Absent || state == DepState::Ready) {
            runtime->Error.clear();
            runtime->DoneBytes = 0;
            runtime->BytesPerSecond = 0;
            runtime->Meter.Clear();
        }
    }
    emit M().Events->Changed(id);
}

void Fail(const std::shared_ptr<Runtime>& runtime, const QString& id, const QString& message)
{
    {
        QMutexLocker lock(&M().Gate);
        runtime->Error = message;
    }
    AppLogger::Warn(QStringLiteral("Deps: ") + id + QStringLiteral(" 下载失败：") + message);
    SetState(runtime, id, DepState::Failed);
}

void RefreshFfmpegProbe()
{
    try {
        FfmpegLocator::Invalidate();
        FfmpegLocator::WarmUp(AppSettings::Load()->RecFfmpegPath);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("Deps: 刷新 FFmpeg 探测失败：") + QString::fromUtf8(error.what()));
    }
}

void EnsureFreeSpace(qint64 needed)
{
    const std::optional<qint64> available = M().FreeSpace(DependencyCatalog::ComponentsRoot());
    if (!available || *available >= needed + DependencyManager::FreeSpaceMargin)
        return;
    throw DependencyFailedException(QStringLiteral("磁盘剩余空间不足（需 ") +
                                    DependencyManager::FormatMb(needed + DependencyManager::FreeSpaceMargin) +
                                    QStringLiteral("），请清理后重试"));
}

qint64 OldBytesIfReplacing(const std::shared_ptr<Runtime>& runtime, const DepPackageDef& package)
{
    bool replacing = false;
    {
        QMutexLocker lock(&M().Gate);
        replacing = runtime->Replacing;
    }
    return replacing ? DependencyManager::DirBytes(DependencyCatalog::PackageDir(package)) : 0;
}

void ReplaceOldPackageDir(const std::shared_ptr<Runtime>& runtime, const QString& id, const DepPackageDef& package)
{
    {
        QMutexLocker lock(&M().Gate);
        if (!std::exchange(runtime->Replacing, false))
            return;
    }
    QDir folder(DependencyCatalog::PackageDir(package));
    if (!folder.exists())
        return;
    if (folder.removeRecursively())
        AppLogger::Info(QStringLiteral("Deps: ") + id + QStringLiteral(" 新包已到货，旧落盘件已撤，开始解包"));
    else
        AppLogger::Warn(QStringLiteral("Deps: 清理 ") + id + QStringLiteral(" 旧文件失败：") + folder.path() +
                        QStringLiteral(" 无法完全删除"));
}

DepPackageDownload::Reporter ReporterFor(const std::shared_ptr<Runtime>& runtime, const QString& id)
{
    DepPackageDownload::Reporter reporter;
    reporter.Restart = [runtime](qint64 done, qint64 total) {
        Manager& m = M();
        const UtcTimestamp now = m.Clock();
        QMutexLocker lock(&m.Gate);
        runtime->TotalBytes = total;
        runtime->DoneBytes = done;
        runtime->Meter.Restart(done, now);
    };
    reporter.Progress = [runtime, id](qint64 done, qint64 total) {
        Manager& m = M();
        const UtcTimestamp now = m.Clock();
        bool due = false;
        {
            QMutexLocker lock(&m.Gate);
            runtime->DoneBytes = done;
            runtime->TotalBytes = total;
            due = runtime->Meter.Report(done, now);
            runtime->BytesPerSecond = runtime->Meter.BytesPerSecond();
        }
        if (due)
            emit m.Events->ProgressTick(id);
    };
    reporter.Retrying = [runtime, id] { SetState(runtime, id, DepState::Downloading); };
    return reporter;
}

struct UnpackOutcome
{
    std::exception_ptr Error;
};

QFuture<UnpackOutcome> ExtractOnWorker(const DepPackageDef& package, const QString& zip, std::stop_token cancel)
{
    return QtConcurrent::run([package, zip, cancel]() -> UnpackOutcome {
        try {
            DepPackageUnpack::Extract(package, zip, cancel);
            return {};
        } catch (...) {
            return {std::current_exception()};
        }
    });
}

enum class Ending
{
    Ready,
    Canceled,
    Failed,
};

// One run on the worker thread; the promise is finished last, after the
// slot and the runtime's run fields are released.
QCoro::Task<void> RunAsync(QString id, std::shared_ptr<std::stop_source> cts, std::stop_token starter,
                           std::shared_ptr<QPromise<bool>> promise)
{
    Manager& m = M();
    const std::shared_ptr<Runtime> runtime = Rt(id);
    std::optional<std::stop_callback<std::function<void()>>> link;
    if (starter.stop_possible())
        link.emplace(starter, std::function<void()>([cts] { cts->request_stop(); }));
    const std::stop_token token = cts->get_token();
    {
        QMutexLocker lock(&m.Gate);
        runtime->Error.clear();
        runtime->DoneBytes = 0;
        runtime->TotalBytes = 0;
        runtime->BytesPerSecond = 0;
        runtime->Meter.Clear();
    }

    bool acquired = false;
    bool zipReady = false;
    std::exception_ptr error;
    try {
        SetState(runtime, id, DepState::Queued);
        QFuture<bool> slot = m.DownloadQueue.AcquireAsync(token);
        acquired = co_await slot;
        if (!acquired)
            throw OperationCanceledError();
        if (token.stop_requested())
            throw OperationCanceledError();
        SetState(runtime, id, DepState::Downloading);
        if (!DependencyManager::CurrentManifest()) {
            QCoro::Task<bool> fetching = DependencyManager::RefreshManifestAsync(false);
            const bool fetched = co_await std::move(fetching);
            if (!fetched)
                throw DependencyFailedException(QStringLiteral("无法获取组件清单：网络连接失败"));
        }
        const std::shared_ptr<const DepManifest> manifest = DependencyManager::CurrentManifest();
        const DepPackageDef* found = manifest ? manifest->Find(id) : nullptr;
        if (!found)
            throw DependencyFailedException(QStringLiteral("组件清单里没有这一项，请更新程序后重试"));
        const DepPackageDef package = *found;
        const qint64 installed = package.InstalledBytes();
        EnsureFreeSpace(installed + package.Size + OldBytesIfReplacing(runtime, package));

        DepPackageDownload::Reporter reporter = ReporterFor(runtime, id);
        QCoro::Task<QString> downloading =
            DepPackageDownload::DownloadZipAsync(package, id, std::move(reporter), m.Limits.Download, token);
        const QString zip = co_await std::move(downloading);
        zipReady = true;
        SetState(runtime, id, DepState::Verifying);
        ReplaceOldPackageDir(runtime, id, package);
        QFuture<UnpackOutcome> unpacking = ExtractOnWorker(package, zip, token);
        const UnpackOutcome unpacked = co_await unpacking;
        if (unpacked.Error)
            std::rethrow_exception(unpacked.Error);
        QFuture<bool> verifying =
            QtConcurrent::run([package] { return DependencyCatalog::VerifyFilesByHash(package); });
        const bool verified = co_await verifying;
        if (!verified)
            throw DependencyFailedException(QStringLiteral("文件校验不通过：组件包可能已损坏，请重试"));
        QFile::remove(zip);
        {
            QMutexLocker lock(&m.Gate);
            const QString source = m.LockTable.Find(id) ? QStringLiteral("redownload") : QStringLiteral("download");
            DependencyCatalog::WriteLock(id, package, source);
            m.LockTable = DependencyCatalog::LoadLock();
            runtime->InstalledBytes = installed;
        }
        SetState(runtime, id, DepState::Ready);
        AppLogger::Info(QStringLiteral("Deps: ") + id + u' ' + package.Version + QStringLiteral(" 已就绪（落盘 ") +
                        QString::number(installed / (1024 * 1024)) + QStringLiteral(" MB）"));
        if (id.compare(u"ffmpeg", Qt::CaseInsensitive) == 0)
            RefreshFfmpegProbe();
    } catch (...) {
        error = std::current_exception();
    }

    Ending ending = Ending::Ready;
    if (error) {
        ending = Ending::Failed;
        try {
            std::rethrow_exception(error);
        } catch (const OperationCanceledError&) {
            if (token.stop_requested())
                ending = Ending::Canceled;
        } catch (...) {
        }
    }
    if (ending == Ending::Canceled) {
        SetState(runtime, id, DepState::Absent);
        AppLogger::Info(QStringLiteral("Deps: ") + id +
                        (zipReady ? QStringLiteral(" 在解包阶段被取消（整包已在本机，再点一次「下载」即刻装回）")
                                  : QStringLiteral(" 下载已取消（旧落盘件没动，下一次点「下载」接着续传）")));
    } else if (ending == Ending::Failed) {
        try {
            std::rethrow_exception(error);
        } catch (const DependencyFailedException& failure) {
            Fail(runtime, id, failure.Message());
        } catch (...) {
            Fail(runtime, id, QStringLiteral("下载失败：") + DependencyManager::ShortOuter(std::current_exception()));
        }
    }
    if (acquired)
        m.DownloadQueue.Release();
    {
        QMutexLocker lock(&m.Gate);
        runtime->Cts.reset();
        runtime->Replacing = false;
    }
    link.reset();
    promise->addResult(ending == Ending::Ready);
    promise->finish();
}

// Joins the id's active run or starts one; the gate is held.
QFuture<bool> JoinOrStartLocked(const QString& id, std::stop_token starter, bool replacing)
{
    Manager& m = M();
    const std::shared_ptr<Runtime> runtime = RtLocked(id);
    if (runtime->RunTask.isValid() && !runtime->RunTask.isFinished())
        return runtime->RunTask;
    if (replacing)
        runtime->Replacing = true;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    runtime->RunTask = promise->future();
    auto cts = std::make_shared<std::stop_source>();
    runtime->Cts = cts;
    QMetaObject::invokeMethod(m.Context, [id, cts, starter, promise] { RunAsync(id, cts, starter, promise); });
    return runtime->RunTask;
}

// The run's result, or false once this caller's token fires.
QCoro::Task<bool> WaitAsync(QFuture<bool> run, std::stop_token cancel)
{
    if (!cancel.stop_possible()) {
        const bool result = co_await run;
        co_return result;
    }
    struct Wait
    {
        QMutex Mutex;
        QPromise<bool> Promise;
        bool Settled = false;

        void Settle(bool result)
        {
            QMutexLocker lock(&Mutex);
            if (std::exchange(Settled, true))
                return;
            Promise.addResult(result);
            Promise.finish();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->Promise.start();
    const QFuture<bool> settled = wait->Promise.future();
    run.then(QtFuture::Launch::Sync, [wait](bool result) { wait->Settle(result); });
    const std::stop_callback<std::function<void()>> onCancel(cancel, [wait] { wait->Settle(false); });
    const bool result = co_await settled;
    co_return result;
}

} // namespace

void DependencyManager::StartAdoption()
{
    AppLogger::Debug(QStringLiteral("DependencyManager.StartAdoption: 无旧组件目录需要接管"));
}

DepSnapshot DependencyManager::Get(const QString& id)
{
    QMutexLocker lock(&M().Gate);
    const std::shared_ptr<Runtime> runtime = RtLocked(id);
    const std::shared_ptr<const DepManifest> manifest = CurrentManifestLocked();
    DepSnapshot snapshot;
    snapshot.Id = id;
    snapshot.Version = runtime->Version;
    if (snapshot.Version.isEmpty() && manifest) {
        if (const DepPackageDef* package = manifest->Find(id))
            snapshot.Version = package->Version;
    }
    snapshot.Error = runtime->Error;
    snapshot.DoneBytes = runtime->DoneBytes;
    snapshot.TotalBytes = runtime->TotalBytes;
    snapshot.BytesPerSecond = runtime->BytesPerSecond;
    snapshot.InstalledBytes = runtime->InstalledBytes;
    snapshot.State = runtime->State;
    return snapshot;
}

bool DependencyManager::IsReady(const QString& id)
{
    QMutexLocker lock(&M().Gate);
    const std::shared_ptr<const DepManifest> manifest = CurrentManifestLocked();
    const DepPackageDef* package = manifest ? manifest->Find(id) : nullptr;
    return package && DependencyCatalog::IsReady(M().LockTable, *package);
}

std::optional<QString> DependencyManager::FilePath(const QString& id, const QString& fileName)
{
    if (!DepManifest::IsFileName(fileName))
        return std::nullopt;
    QString folder;
    {
        QMutexLocker lock(&M().Gate);
        const std::shared_ptr<const DepManifest> manifest = CurrentManifestLocked();
        const DepPackageDef* package = manifest ? manifest->Find(id) : nullptr;
        if (!package || !DependencyCatalog::IsReady(M().LockTable, *package))
            return std::nullopt;
        folder = DependencyCatalog::PackageDir(*package);
    }
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::shared_ptr<const DepManifest> DependencyManager::CurrentManifest()
{
    QMutexLocker lock(&M().Gate);
    return CurrentManifestLocked();
}

QCoro::Task<bool> DependencyManager::RefreshManifestAsync(bool force)
{
    Manager& m = M();
    {
        QMutexLocker lock(&m.Gate);
        if (!force && m.Manifest && m.LastManifestFetchUtc &&
            m.Clock().Ticks() - m.LastManifestFetchUtc->Ticks() <
                m.Limits.ManifestFreshFor.count() * UtcTimestamp::TicksPerSecond)
            co_return true;
    }
    QString failure;
    try {
        const Net::HttpRequest request = ReleaseChannel::CreateRequest(
            ReleaseChannel::FileUrl(ReleaseChannel::ComponentBase(), QStringLiteral("deps.json")),
            m.Limits.ManifestTimeout);
        QFuture<Net::HttpResponse> sending = Net::HttpClient::Shared().SendAsync(request);
        const Net::HttpResponse response = co_await sending;
        if (response.Outcome != Net::HttpOutcome::Completed)
            throw std::runtime_error(response.ErrorText.toStdString());
        if (response.Status < 200 || response.Status > 299)
            throw std::runtime_error("服务器返回 HTTP " + std::to_string(response.Status));
        std::shared_ptr<const DepManifest> parsed;
        if (!DepManifest::TryParse(response.Body, parsed)) {
            AppLogger::Warn(QStringLiteral("Deps: 清单解析失败（结构不合法或 schema 不支持），沿用本地缓存"));
            co_return false;
        }
        DependencyCatalog::SaveManifestCache(response.Body);
        {
            QMutexLocker lock(&m.Gate);
            m.Manifest = parsed;
            m.LastManifestFetchUtc = m.Clock();
            m.LockTable = DependencyCatalog::LoadLock();
            RefreshStatesFromLockLocked();
        }
        AppLogger::Info(QStringLiteral("Deps: 清单已更新（") + QString::number(parsed->Packages.size()) +
                        QStringLiteral(" 个包，generated=") + parsed->Generated + QStringLiteral("）"));
        co_return true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    AppLogger::Warn(QStringLiteral("Deps: 拉取清单失败：") + failure);
    QMutexLocker lock(&m.Gate);
    if (!m.Manifest)
        m.Manifest = DependencyCatalog::LoadCachedManifest();
    co_return m.Manifest != nullptr;
}

QCoro::Task<bool> DependencyManager::EnsureReadyAsync(const QString& id, std::stop_token cancel)
{
    QFuture<bool> run;
    {
        Manager& m = M();
        QMutexLocker lock(&m.Gate);
        if (m.Manifest) {
            const DepPackageDef* package = m.Manifest->Find(id);
            if (!package)
                throw InvalidOperationError(QStringLiteral("清单里没有该依赖"));
            if (DependencyCatalog::IsReady(m.LockTable, *package))
                co_return true;
        }
        run = JoinOrStartLocked(id, cancel, false);
    }
    QCoro::Task<bool> waiting = WaitAsync(run, cancel);
    const bool result = co_await std::move(waiting);
    co_return result;
}

QCoro::Task<bool> DependencyManager::RedownloadAsync(const QString& id, std::stop_token cancel)
{
    QFuture<bool> run;
    {
        Manager& m = M();
        QMutexLocker lock(&m.Gate);
        if (!m.Manifest || !m.Manifest->Find(id))
            co_return false;
        run = JoinOrStartLocked(id, cancel, true);
    }
    QCoro::Task<bool> waiting = WaitAsync(run, cancel);
    const bool result = co_await std::move(waiting);
    co_return result;
}

void DependencyManager::Cancel(const QString& id)
{
    std::shared_ptr<std::stop_source> cts;
    {
        QMutexLocker lock(&M().Gate);
        cts = RtLocked(id)->Cts;
    }
    if (cts)
        cts->request_stop();
}

DependencyEvents* DependencyManager::Events()
{
    return M().Events;
}

qint64 DependencyManager::DirBytes(const QString& folder, const QString& excludeSegment)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    const QString excluded = u'/' + excludeSegment + u'/';
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!excludeSegment.isEmpty() && path.contains(excluded))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.exists())
            total += info.size();
    }
    return total;
}

QString DependencyManager::FormatMb(qint64 bytes)
{
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // "0.#": one decimal at most, halves away from zero, no grouping.
    const double rounded = std::round(megabytes * 10.0) / 10.0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(rounded, 'f', 1);
    const QString zero = locale.decimalPoint() + locale.zeroDigit();
    if (text.endsWith(zero))
        text.chop(zero.size());
    return text + QStringLiteral(" MB");
}

QString DependencyManager::ShortOuter(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestError& failure) {
        const QString message = QString::fromUtf8(failure.what());
        if (message.contains(u"SSL") || message.contains(u"certificate"))
            return QStringLiteral("安全连接建立失败");
        return QStringLiteral("网络不可达");
    } catch (const RequestTimeoutError&) {
        return QStringLiteral("连接超时");
    } catch (const OperationCanceledError&) {
        return QStringLiteral("连接超时");
    } catch (const DiskWriteError&) {
        return QStringLiteral("磁盘写入失败");
    } catch (const std::filesystem::filesystem_error&) {
        return QStringLiteral("磁盘写入失败");
    } catch (const std::system_error&) {
        return QStringLiteral("磁盘写入失败");
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what()).left(ShortReasonLength);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void DependencyManager::ResetForTesting()
{
    Manager& m = M();
    QMutexLocker lock(&m.Gate);
    m.Runtimes.clear();
    m.Manifest.reset();
    m.LastManifestFetchUtc.reset();
    m.LockTable = DependencyCatalog::LoadLock();
}

void DependencyManager::SetClockForTesting(Clock clock)
{
    M().Clock = clock ? std::move(clock) : Clock([] { return UtcTimestamp::Now(); });
}

void DependencyManager::SetLimitsForTesting(const Limits& limits)
{
    M().Limits = limits;
}

void DependencyManager::SetFreeSpaceForTesting(FreeSpaceProbe probe)
{
    M().FreeSpace = probe ? std::move(probe) : FreeSpaceProbe(StorageFreeSpace);
}

} // namespace Ostrane::Core
