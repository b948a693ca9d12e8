#include "core/cloudsync/CloudConfigTransaction.h"

#include "base/util/AtomicFile.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Ostrane::Core::CloudSync {
namespace {

constexpr int MaxRetries = 6;

CloudConfigTransaction::SleepFunction& Sleeper()
{
    static CloudConfigTransaction::SleepFunction sleep = [](std::chrono::milliseconds duration) {
        std::this_thread::sleep_for(duration);
    };
    return sleep;
}

CloudConfigTransaction::FailureFunction& InjectedFailure()
{
    static CloudConfigTransaction::FailureFunction failure;
    return failure;
}

[[noreturn]] void ThrowErrno(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

void EnsureFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        ThrowErrno(errno ? errno : EIO, QStringLiteral("无法创建文件夹：") + folder);
}

// Configuration files may hold protected secrets: new ones are private, an
// existing target keeps its mode.
mode_t ModeFor(const QString& targetPath)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(targetPath).constData(), &info) == 0)
        return info.st_mode & 07777;
    return 0600;
}

void WriteAndReplace(const QString& path, const QByteArray& bytes, mode_t mode)
{
    EnsureFolder(path);
    const QString temporary = path + QStringLiteral(".new");
    AtomicFile::WriteDurably(temporary, bytes, mode);
    try {
        CloudConfigTransaction::ReplaceFile(temporary, path);
    } catch (...) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
}

// Holds the transaction copies, settings.ini's secrets among them.
void EnsurePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        ThrowErrno(errno ? errno : EIO, QStringLiteral("无法创建文件夹：") + path);
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        ThrowErrno(errno, QStringLiteral("无法设置文件夹权限：") + path);
}

bool IsTransient(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == ETXTBSY;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ThrowErrno(EIO, QStringLiteral("无法读取文件：") + path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        ThrowErrno(EIO, QStringLiteral("无法读取文件：") + path);
    return bytes;
}

void RemoveFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        ThrowErrno(errno, QStringLiteral("无法删除文件：") + path);
}

} // namespace

void CloudConfigTransaction::AtomicWrite(const QString& path, const QString& text)
{
    AtomicWriteBytes(path, text.toUtf8());
}

void CloudConfigTransaction::AtomicWriteBytes(const QString& path, const QByteArray& bytes)
{
    WriteAndReplace(path, bytes, ModeFor(path));
}

void CloudConfigTransaction::AtomicWritePrivate(const QString& path, const QString& text)
{
    AtomicWritePrivateBytes(path, text.toUtf8());
}

void CloudConfigTransaction::AtomicWritePrivateBytes(const QString& path, const QByteArray& bytes)
{
    WriteAndReplace(path, bytes, 0600);
}

void CloudConfigTransaction::ReplaceFile(const QString& sourcePath, const QString& targetPath)
{
    const QByteArray source = QFile::encodeName(sourcePath);
    const QByteArray target = QFile::encodeName(targetPath);
    for (int attempt = 0;; ++attempt) {
        int result = 0;
        if (const int injected = InjectedFailure() ? InjectedFailure()(attempt) : 0) {
            errno = injected;
            result = -1;
        } else if (::access(target.constData(), F_OK) != 0) {
            // No target yet: never overwrite one that appears meanwhile.
            result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
            // EINVAL: no such flag on this file system. EEXIST: a target
            // appeared meanwhile, or a dangling link stands there: replace it.
            if (result != 0 && (errno == EINVAL || errno == EEXIST))
                result = ::rename(source.constData(), target.constData());
        } else {
            result = ::rename(source.constData(), target.constData());
        }
        if (result == 0) {
            AtomicFile::SyncFolderOf(targetPath);
            return;
        }
        const int error = errno;
        if (!IsTransient(error) || attempt >= MaxRetries)
            ThrowErrno(error, QStringLiteral("无法替换文件：") + targetPath);
        Sleeper()(std::chrono::milliseconds((attempt + 1) * 10));
    }
}

QString CloudConfigTransaction::TransactionPath(const QString& settingsDirectory)
{
    return QDir(settingsDirectory).filePath(QStringLiteral("cloud-sync/apply-transaction"));
}

void CloudConfigTransaction::Recover(const QString& settingsDirectory)
{
    QMutexLocker locker(&CloudSnapshot::ConfigLock());
    const QDir transaction(TransactionPath(settingsDirectory));
    const QString pending = transaction.filePath(QStringLiteral("pending"));
    if (!QFileInfo::exists(pending))
        return;

    const QStringList& files = CloudSnapshot::SyncedFileNames();
    for (int index = 0; index < files.size(); ++index) {
        const QString before = transaction.filePath(QString::number(index) + QStringLiteral(".before"));
        const QString live = QDir(settingsDirectory).filePath(files[index]);
        if (QFileInfo::exists(before))
            AtomicWriteBytes(live, ReadAll(before));
        else
            RemoveFile(live);
    }
    RemoveFile(pending);
}

void CloudConfigTransaction::Apply(const QString& settingsDirectory, const CloudSnapshot& snapshot,
                                   const QString& expectedLocalHash, const std::function<void(int index)>& progress)
{
    QMutexLocker locker(&CloudSnapshot::ConfigLock());
    if (CloudSnapshot::Capture(settingsDirectory, snapshot.IncludeSecrets()).Hash() != expectedLocalHash)
        throw CloudIoError("本机配置已经变化，请重新同步。");
    Recover(settingsDirectory);
    const CloudSnapshot::Texts texts = CloudSnapshot::MergeLocal(snapshot, settingsDirectory);

    const QDir transaction(TransactionPath(settingsDirectory));
    EnsurePrivateFolder(QFileInfo(transaction.path()).absolutePath());
    EnsurePrivateFolder(transaction.path());
    const QStringList& files = CloudSnapshot::SyncedFileNames();
    for (int index = 0; index < files.size(); ++index) {
        const QString live = QDir(settingsDirectory).filePath(files[index]);
        const QString before = transaction.filePath(QString::number(index) + QStringLiteral(".before"));
        if (QFileInfo::exists(live))
            AtomicWritePrivateBytes(before, ReadAll(live));
        else
            RemoveFile(before);
        AtomicWritePrivate(transaction.filePath(QString::number(index) + QStringLiteral(".after")),
                           texts[size_t(index)]);
    }

    const QString pending = transaction.filePath(QStringLiteral("pending"));
    AtomicWritePrivate(pending, QStringLiteral("rollback"));
    try {
        for (int index = 0; index < files.size(); ++index) {
            const QString live = QDir(settingsDirectory).filePath(files[index]);
            const QString staged = live + QStringLiteral(".sync");
            AtomicFile::WriteDurably(staged,
                                     ReadAll(transaction.filePath(QString::number(index) + QStringLiteral(".after"))),
                                     ModeFor(live));
            try {
                ReplaceFile(staged, live);
            } catch (...) {
                ::unlink(QFile::encodeName(staged).constData());
                throw;
            }
            if (progress)
                progress(index);
        }
        RemoveFile(pending);
    } catch (...) {
        Recover(settingsDirectory);
        throw;
    }
}

void CloudConfigTransaction::SetSleepForTesting(SleepFunction sleep)
{
    Sleeper() = std::move(sleep);
}

void CloudConfigTransaction::SetReplaceFailureForTesting(FailureFunction failure)
{
    InjectedFailure() = std::move(failure);
}

} // namespace Ostrane::Core::CloudSync
