#include "longscroll/LongScrollBudget.h"

#include "longscroll/AxisGeometry.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <mutex>

namespace Ostrane::LongScroll {
namespace {

struct Source
{
    std::mutex Lock;
    std::function<qint64()> Read;
};

Source& TheSource()
{
    static Source source;
    return source;
}

qint64 ReadMeminfo()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return LongScrollBudget::ParseMemAvailable(file.readAll());
}

} // namespace

qint64 LongScrollBudget::ParseMemAvailable(QByteArrayView meminfo)
{
    const QByteArrayView key("MemAvailable:");
    const qsizetype at = meminfo.indexOf(key);
    if (at < 0)
        return 0;
    QByteArrayView rest = meminfo.sliced(at + key.size());
    const qsizetype end = rest.indexOf('\n');
    if (end >= 0)
        rest = rest.first(end);
    rest = rest.trimmed();
    qint64 multiplier = 1;
    if (rest.endsWith("kB")) {
        multiplier = 1024;
        rest = rest.chopped(2).trimmed();
    }
    bool ok = false;
    const qint64 value = rest.toLongLong(&ok);
    if (!ok || value <= 0)
        return 0;
    if (value > std::numeric_limits<qint64>::max() / multiplier)
        return std::numeric_limits<qint64>::max();
    return value * multiplier;
}

void LongScrollBudget::SetAvailableBytesSource(std::function<qint64()> source)
{
    Source& shared = TheSource();
    const std::lock_guard guard(shared.Lock);
    shared.Read = std::move(source);
}

qint64 LongScrollBudget::ReadAvailableBytes()
{
    try {
        std::function<qint64()> read;
        {
            Source& shared = TheSource();
            const std::lock_guard guard(shared.Lock);
            read = shared.Read;
        }
        const qint64 available = read ? read() : ReadMeminfo();
        return std::max<qint64>(available, 0);
    } catch (...) {
        return 0;
    }
}

qint64 LongScrollBudget::SessionBudgetBytes(qint64 available)
{
    if (available <= 0)
        return MinSessionBytes;
    return std::clamp(available / 3, MinSessionBytes, MaxSessionBytes);
}

qint64 LongScrollBudget::CurrentAllowedBytes()
{
    const qint64 available = ReadAvailableBytes();
    if (available <= 0)
        return std::numeric_limits<qint64>::max();
    return std::min(available / 3, MaxSessionBytes);
}

qint64 LongScrollBudget::RowBytes(ScrollAxis axis, const QRect& region)
{
    AxisGeometry::Validate(axis, QStringLiteral("axis"));
    const int cross = axis == ScrollAxis::Vertical ? region.width() : region.height();
    return qint64(4) * std::max(cross, 1);
}

qint64 LongScrollBudget::BytesForLength(ScrollAxis axis, const QRect& region, int length)
{
    return RowBytes(axis, region) * std::max(length, 0);
}

int LongScrollBudget::ResolveAlongLength(ScrollAxis axis, const QRect& region, int reservedAlongLength)
{
    const qint64 rows = SessionBudgetBytes(ReadAvailableBytes()) / RowBytes(axis, region);
    const qint64 along = axis == ScrollAxis::Vertical ? region.height() : region.width();
    const qint64 length = std::max(rows - std::max(reservedAlongLength, 0), std::max<qint64>(along, 1));
    return static_cast<int>(std::min<qint64>(length, std::numeric_limits<int>::max()));
}

} // namespace Ostrane::LongScroll
