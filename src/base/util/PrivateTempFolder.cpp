#include "base/util/PrivateTempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

// A folder (not a link) owned by us that no one else may enter.
bool MakePrivate(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString PrivateTempFolder::Path()
{
    const QString path = QDir::tempPath() + QStringLiteral("/Tamrix-") + QString::number(::geteuid());
    return MakePrivate(path) ? path : QString();
}

QString PrivateTempFolder::Subfolder(const QString& relative)
{
    QString path = Path();
    if (path.isEmpty())
        return {};
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".." || part == u".")
            return {};
        path += u'/' + part;
        if (!MakePrivate(path))
            return {};
    }
    return path;
}

} // namespace Ostrane::Core
