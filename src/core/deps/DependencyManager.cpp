#include "core/deps/DependencyManager.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/deps/DepDownloadErrors.h"
#include "core/deps/DepPackageUnpack.h"
#include "core/deps/DepProgressMeter.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyFailedException.h"
#include "core/deps/DownloadSlot.h"
#include "core/matting/MattingService.h"
#include "core/net/HttpClient.h"
#include "core/recording/FfmpegLocator.h"
#include "core/settings/AppSettings.h"
#include "core/update/ReleaseChannel.h"
#include "platform/native/InvalidOperationError.h"

#include <QCoreApplication>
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

struct Manager;
Manager& M();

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
        // Past the application's end the thread pool the runs await is
        // gone: a run resumed then would read a future without a result.
        qAddPostRoutine([] {
            QThread& worker = M().Worker;
            worker.quit();
            worker.wait();
        });
    }

    QMutex Gate;
    QList<std::pair<QString, std::shared_ptr<Runtime>>> Runtimes;
    DownloadSlot DownloadQueue;
    std::shared_ptr<const DepManifest> Manifest;
    DepLockTable LockTable;
    std::optional<UtcTimestamp> LastManifestFetchUtc;
    // Valid once the adoption has been started.
    QFuture<void> Adoption;

    // Outside the gate: set by tests before any run.
    DependencyManager::Clock Clock = [] { return UtcTimestamp::Now(); };
    DependencyManager::Limits Limits;
    DependencyManager::FreeSpaceProbe FreeSpace = StorageFreeSpace;

    DependencyEvents* Events = nullptr;
    // Runs live on this thread's event loop.
    QThread Worker;
    QObject* Context = nullptr;
};

// Lives for the whole process; its worker thread stops with the application.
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

QFuture<UnpackOutcome> ExtractOnWorker(const DepPackageDef& package, const QString& zip, std::stop_token cancel,
                                       DepPackageUnpack::Mode mode = DepPackageUnpack::Mode::Resume)
{
    return QtConcurrent::run([package, zip, cancel, mode]() -> UnpackOutcome {
        try {
            DepPackageUnpack::Extract(package, zip, cancel, mode);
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

bool IsId(const QString& id, QStringView other)
{
    return id.compare(other, Qt::CaseInsensitive) == 0;
}

// An import or uninstall must stay off the folder, ZIP and partial file that
// an active run uses.
bool RunActive(const QString& id)
{
    QMutexLocker lock(&M().Gate);
    return IsBusy(RtLocked(id)->State);
}

// The manifest of the packages the machine was set up with, when no manifest
// was fetched or cached; saved as the cache.
bool TakeOfflineManifest()
{
    const QString path = QDir(DependencyCatalog::OfflinePackagesDir()).filePath(QStringLiteral("deps.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    std::shared_ptr<const DepManifest> parsed;
    if (!DepManifest::TryParse(text, parsed))
        return false;
    DependencyCatalog::SaveManifestCache(text);
    {
        Manager& m = M();
        QMutexLocker lock(&m.Gate);
        m.Manifest = parsed;
        m.LockTable = DependencyCatalog::LoadLock();
        RefreshStatesFromLockLocked();
    }
    AppLogger::Info(QStringLiteral("Deps: 未取得组件清单，采用本机离线组件包清单（") +
                    QString::number(parsed->Packages.size()) + QStringLiteral(" 个包）← ") + path);
    return true;
}

// Moves one legacy file into place when its size and hash match.
QCoro::Task<bool> AdoptFileAsync(const DepPackageDef& package, const DepFileDef& file, const QString& legacyDir)
{
    const QString source = QDir(legacyDir).filePath(file.Name);
    const QFileInfo info(source);
    if (!info.isFile() || info.size() != file.Size)
        co_return false;
    QFuture<QString> hashing = QtConcurrent::run([source] { return DependencyCatalog::Sha256File(source); });
    const QString hash = co_await hashing;
    if (hash.compare(file.Sha256, Qt::CaseInsensitive) != 0)
        co_return false;
    const QString folder = DependencyCatalog::PackageDir(package);
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(QStringLiteral("无法创建 ") + folder).toStdString());
    // Never over a file that appeared meanwhile: QFile::rename refuses an existing target.
    QFile moving(source);
    if (!moving.rename(QDir(folder).filePath(file.Name)))
        throw std::runtime_error(moving.errorString().toStdString());
    AppLogger::Info(QStringLiteral("Deps: 收编 ") + file.Name + u' ' + QString::number(info.size() / (1024 * 1024)) +
                    QStringLiteral(" MB ← ") + source);
    co_return true;
}

QCoro::Task<void> AdoptionCoreAsync(std::shared_ptr<QPromise<void>> promise)
{
    try {
        QCoro::Task<bool> refreshing = DependencyManager::RefreshManifestAsync(false);
        co_await std::move(refreshing);
        const bool offline = !DependencyManager::CurrentManifest() && TakeOfflineManifest();
        const std::shared_ptr<const DepManifest> manifest = DependencyManager::CurrentManifest();
        if (manifest) {
            QStringList adopted;
            for (const DepPackageDef& package : manifest->Packages) {
                if (DependencyManager::IsReady(package.Id))
                    continue;
                QCoro::Task<bool> adopting = DependencyManager::AdoptPackageAsync(package);
                if (co_await std::move(adopting))
                    adopted.append(package.Id);
            }
            {
                QMutexLocker lock(&M().Gate);
                RefreshStatesFromLockLocked();
            }
            if (!adopted.isEmpty()) {
                AppLogger::Info(QStringLiteral("Deps: 老组件收编完成，") + QString::number(adopted.size()) +
                                QStringLiteral(" 个包零字节落位"));
                for (const QString& id : adopted) {
                    if (IsId(id, u"ffmpeg"))
                        RefreshFfmpegProbe();
                    emit M().Events->Changed(id);
                }
            }
            if (offline) {
                const QDir packages(DependencyCatalog::OfflinePackagesDir());
                for (const DepPackageDef& package : manifest->Packages) {
                    const QString zip = packages.filePath(package.File);
                    if (DependencyManager::IsReady(package.Id) || !QFileInfo(zip).isFile())
                        continue;
                    QCoro::Task<QString> importing = DependencyManager::ImportPackageAsync(zip);
                    const QString failure = co_await std::move(importing);
                    if (!failure.isEmpty())
                        AppLogger::Warn(QStringLiteral("Deps: 离线组件包 ") + package.Id +
                                        QStringLiteral(" 未能导入：") + failure);
                }
            }
        }
    } catch (...) {
        AppLogger::Warn(QStringLiteral("Deps: 收编流程异常（不影响按需下载）：") +
                        ExceptionText(std::current_exception()));
    }
    promise->finish();
}

// Removes a folder with everything in it, or a file, going on past what
// cannot be removed; the last reason when something stayed.
QString RemovePath(const std::filesystem::path& path)
{
    std::error_code error;
    QString reason;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        std::filesystem::directory_iterator it(path, error);
        if (error)
            return QString::fromLocal8Bit(error.message());
        for (const std::filesystem::directory_entry& entry : it) {
            const QString failed = RemovePath(entry.path());
            if (!failed.isEmpty())
                reason = failed;
        }
    }
    std::filesystem::remove(path, error);
    if (error)
        reason = QString::fromLocal8Bit(error.message());
    return reason;
}

DependencyManager::UninstallResult UninstallNow(const QString& id)
{
    if (IsId(id, u"matting"))
        MattingService::Instance().UnloadModels();
    QStringList errors;
    qint64 freed = 0;
    for (const QString& path : DependencyManager::UninstallPaths(id)) {
        QString reason;
        qint64 size = 0;
        try {
            size = DependencyManager::PathBytes(path);
            reason = RemovePath(QFile::encodeName(path).toStdString());
        } catch (const std::exception& failure) {
            reason = QString::fromUtf8(failure.what());
        }
        if (reason.isEmpty()) {
            freed += size;
            continue;
        }
        errors.append(QFileInfo(path).fileName() + QStringLiteral("：") + reason);
        AppLogger::Warn(QStringLiteral("Deps: 卸载 ") + id + QStringLiteral(" 跳过 ") + path + QStringLiteral("：") +
                        reason);
    }
    {
        Manager& m = M();
        QMutexLocker lock(&m.Gate);
        const DepPackageDef* package = m.Manifest ? m.Manifest->Find(id) : nullptr;
        if (package && !DependencyCatalog::IsReady(m.LockTable, *package))
            DependencyCatalog::RemoveLock(id);
        m.LockTable = DependencyCatalog::LoadLock();
        RefreshStatesFromLockLocked();
    }
    AppLogger::Info(QStringLiteral("Deps: ") + id + QStringLiteral(" 已卸载，释放 ") +
                    DependencyManager::FormatMb(freed));
    if (IsId(id, u"ffmpeg"))
        RefreshFfmpegProbe();
    emit M().Events->Changed(id);
    return {errors.join(QStringLiteral("；")), freed};
}

} // namespace

QFuture<void> DependencyManager::StartAdoption()
{
    Manager& m = M();
    QMutexLocker lock(&m.Gate);
    if (m.Adoption.isValid())
        return m.Adoption;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m.Adoption = promise->future();
    QMetaObject::invokeMethod(m.Context, [promise] { AdoptionCoreAsync(promise); });
    return m.Adoption;
}

QCoro::Task<bool> DependencyManager::AdoptPackageAsync(DepPackageDef package)
{
    const QStringList legacyDirs = LegacyDirsFor(package.Id);
    if (legacyDirs.isEmpty())
        co_return false;
    const QDir folder(DependencyCatalog::PackageDir(package));
    for (const DepFileDef& file : package.Files) {
        if (QFileInfo::exists(folder.filePath(file.Name)))
            continue;
        for (const QString& legacyDir : legacyDirs) {
            bool moved = false;
            try {
                QCoro::Task<bool> adopting = AdoptFileAsync(package, file, legacyDir);
                moved = co_await std::move(adopting);
            } catch (const std::exception& failure) {
                AppLogger::Warn(QStringLiteral("Deps: 收编 ") + file.Name + QStringLiteral(" 失败：") +
                                QString::fromUtf8(failure.what()));
            }
            if (moved)
                break;
        }
    }
    if (!DependencyCatalog::AllFilesPresentWithSize(package))
        co_return false;
    QFuture<bool> verifying = QtConcurrent::run([package] { return DependencyCatalog::VerifyFilesByHash(package); });
    if (!co_await verifying)
        co_return false;
    Manager& m = M();
    QMutexLocker lock(&m.Gate);
    DependencyCatalog::WriteLock(package.Id, package, QStringLiteral("adoption"));
    m.LockTable = DependencyCatalog::LoadLock();
    co_return true;
}

QStringList DependencyManager::LegacyDirsFor(const QString& id)
{
    if (id == u"ocr" || id == u"matting" || id == u"ffmpeg")
        return {QDir(AppSettings::SettingsDirectory()).filePath(id)};
    return {};
}

QCoro::Task<QString> DependencyManager::ImportPackageAsync(QString zipPath)
{
    if (!QFileInfo(zipPath).isFile())
        co_return QStringLiteral("文件不存在或已被移走。");
    try {
        QCoro::Task<bool> refreshing = RefreshManifestAsync(false);
        co_await std::move(refreshing);
        const std::shared_ptr<const DepManifest> manifest = CurrentManifest();
        if (!manifest)
            co_return QStringLiteral("还没有拿到组件清单，先联网打开这一页再导入。");
        QFuture<QString> hashing = QtConcurrent::run([zipPath] { return DependencyCatalog::Sha256File(zipPath); });
        const QString hash = co_await hashing;
        const DepPackageDef* found = nullptr;
        for (const DepPackageDef& candidate : manifest->Packages) {
            if (!hash.isEmpty() && candidate.Sha256.compare(hash, Qt::CaseInsensitive) == 0) {
                found = &candidate;
                break;
            }
        }
        if (!found)
            co_return QStringLiteral("这个压缩包不是本程序的组件包（校验值与清单对不上）。");
        const DepPackageDef package = *found;
        if (RunActive(package.Id))
            co_return QStringLiteral("导入失败：该组件正在下载或解包，请等它结束或取消后再导入");
        // A failed import of a package that was not there leaves nothing behind.
        const bool existed = QFileInfo::exists(DependencyCatalog::PackageDir(package));
        QFuture<UnpackOutcome> unpacking = ExtractOnWorker(package, zipPath, {}, DepPackageUnpack::Mode::Overwrite);
        const UnpackOutcome unpacked = co_await unpacking;
        if (unpacked.Error && !existed)
            QDir(DependencyCatalog::PackageDir(package)).removeRecursively();
        if (unpacked.Error) {
            try {
                std::rethrow_exception(unpacked.Error);
            } catch (const DependencyFailedException& missing) {
                co_return missing.Message();
            }
        }
        QFuture<bool> verifying =
            QtConcurrent::run([package] { return DependencyCatalog::VerifyFilesByHash(package); });
        if (!co_await verifying) {
            QDir(DependencyCatalog::PackageDir(package)).removeRecursively();
            co_return QStringLiteral("导入后逐文件校验不通过，这个压缩包内容不完整。");
        }
        {
            Manager& m = M();
            QMutexLocker lock(&m.Gate);
            DependencyCatalog::WriteLock(package.Id, package, QStringLiteral("import"));
            m.LockTable = DependencyCatalog::LoadLock();
            RefreshStatesFromLockLocked();
        }
        AppLogger::Info(QStringLiteral("Deps: 离线导入 ") + package.Id + u' ' + package.Version +
                        QStringLiteral(" ← ") + zipPath);
        if (IsId(package.Id, u"ffmpeg"))
            RefreshFfmpegProbe();
        emit M().Events->Changed(package.Id);
        co_return QString();
    } catch (const std::exception& failure) {
        AppLogger::Error(QStringLiteral("Deps: 离线导入异常"), failure);
        co_return QStringLiteral("导入失败：") + QString::fromUtf8(failure.what());
    }
}

QCoro::Task<DependencyManager::UninstallResult> DependencyManager::UninstallAsync(QString id)
{
    if (RunActive(id))
        co_return UninstallResult{QStringLiteral("该组件正在下载或解包，请等它结束或取消后再卸载"), 0};
    QFuture<UninstallResult> removing = QtConcurrent::run([id] { return UninstallNow(id); });
    const UninstallResult result = co_await removing;
    co_return result;
}

QStringList DependencyManager::UninstallPaths(const QString& id)
{
    const std::shared_ptr<const DepManifest> manifest = CurrentManifest();
    const DepPackageDef* package = manifest ? manifest->Find(id) : nullptr;
    if (!package)
        return {};
    QStringList paths;
    const QString versions = QDir(DependencyCatalog::ComponentsRoot()).filePath(package->Id);
    if (QFileInfo(versions).isDir())
        paths.append(versions);
    const QString zip = QDir(DependencyCatalog::DownloadDir()).filePath(package->File);
    for (const QString& file : QStringList{zip, zip + QStringLiteral(".part")}) {
        if (QFileInfo::exists(file))
            paths.append(file);
    }
    for (const QString& legacy : LegacyDirsFor(id)) {
        if (QFileInfo::exists(legacy))
            paths.append(legacy);
    }
    return paths;
}

qint64 DependencyManager::UninstallBytes(const QString& id)
{
    qint64 total = 0;
    for (const QString& path : UninstallPaths(id))
        total += PathBytes(path);
    return total;
}

qint64 DependencyManager::PathBytes(const QString& path)
{
    return QFileInfo(path).isDir() ? DirBytes(path) : SafeLen(path);
}

qint64 DependencyManager::SafeLen(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() ? info.size() : 0;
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
    m.Adoption = {};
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
