#include "core/recording/TempSpace.h"

#include "base/logging/AppLogger.h"
#include "base/util/PrivateTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>

namespace Ostrane::Core {
namespace {

constexpr int MaxNameCandidates = 1000;

// A folder itself, not a link to one.
bool IsRealFolder(const QString& path)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only a direct sub-folder of the root, named as it is (links are not
// followed), may be deleted.
bool IsSessionFolder(const QString& root, const QString& folder)
{
    if (root.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString name = info.fileName();
    return !name.isEmpty() && name != u"." && name != u".." && info.path() == QDir::cleanPath(root) &&
           IsRealFolder(root) && IsRealFolder(info.filePath());
}

} // namespace

QString TempSpace::Root()
{
    const QString base = PrivateTempFolder::Path();
    return base.isEmpty() ? QString() : base + QStringLiteral("/rec");
}

QString TempSpace::CreateSessionDir(const Clock& now)
{
    const QString root = PrivateTempFolder::Subfolder(QStringLiteral("rec"));
    if (root.isEmpty())
        throw std::runtime_error("录屏临时目录不可用");
    for (int counter = 0; counter < MaxNameCandidates; ++counter) {
        QString name = now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (counter > 0)
            name += u'_' + QString::number(counter);
        const QString path = root + u'/' + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            throw std::runtime_error("无法创建录屏临时目录: " + std::generic_category().message(errno));
    }
    throw std::runtime_error("录屏临时目录名已用尽");
}

void TempSpace::DeleteNow(const QString& folder)
{
    if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
        return;
    if (!IsSessionFolder(Root(), folder)) {
        AppLogger::Warn(QStringLiteral("TempSpace.DeleteNow: 拒绝删除录屏临时区以外的目录: ") + folder);
        return;
    }
    if (!QDir(folder).removeRecursively())
        AppLogger::Debug(QStringLiteral("TempSpace.DeleteNow: 未能删除 ") + folder);
}

QFuture<void> TempSpace::DeleteDelayed(const QString& folder, int delayMs)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QTimer::singleShot(qMax(0, delayMs), QCoreApplication::instance(), [folder, promise] {
        QThreadPool::globalInstance()->start([folder, promise] {
            DeleteNow(folder);
            promise->finish();
        });
    });
    return future;
}

void TempSpace::SweepOnStartup()
{
    const QString root = Root();
    if (root.isEmpty() || !IsRealFolder(root))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // An unreadable root lists nothing: the sweep ends silently.
    const QFileInfoList folders =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QDateTime written = folder.lastModified();
        if (written.isValid() && written.msecsTo(now) > SweepAgeMs)
            DeleteNow(folder.absoluteFilePath());
    }
}

} // namespace Ostrane::Core
