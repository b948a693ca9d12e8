#include "platform/process/MappedFilePages.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/mman.h>

namespace Ostrane::Platform {
namespace {

struct Mapping
{
    quintptr Start = 0;
    quintptr End = 0;
};

// "start-end perms offset dev inode path": the read-only mappings of path.
QList<Mapping> ReadOnlyMappingsOf(const QByteArray& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QList<Mapping> found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0 || line.mid(slash) != path)
            continue;
        const QList<QByteArray> fields = line.left(slash).simplified().split(' ');
        if (fields.size() < 2 || fields.at(1).size() < 2 || fields.at(1).at(1) == 'w')
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool startOk = false;
        bool endOk = false;
        const Mapping mapping{range.value(0).toULongLong(&startOk, 16), range.value(1).toULongLong(&endOk, 16)};
        if (startOk && endOk && mapping.End > mapping.Start)
            found.append(mapping);
    }
    return found;
}

} // namespace

qint64 MappedFilePages::PageOut(const QString& filePath)
{
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    if (canonical.isEmpty())
        return 0;
    qint64 advised = 0;
    for (const Mapping& mapping : ReadOnlyMappingsOf(QFile::encodeName(canonical))) {
        const std::size_t length = mapping.End - mapping.Start;
        // Only a hint: a kernel without MADV_PAGEOUT refuses, and the pages stay.
        if (::madvise(reinterpret_cast<void*>(mapping.Start), length, MADV_PAGEOUT) == 0)
            advised += qint64(length);
    }
    return advised;
}

} // namespace Ostrane::Platform
