#include "platform/monitors/MonitorQueries.h"

#include "platform/native/NativeMethods.h"

#include <algorithm>
#include <limits>

namespace Ostrane::Platform {
namespace {

// Edges in 64 bits, right and bottom exclusive, so sums never overflow.
struct Edges
{
    qint64 Left, Top, Right, Bottom;

    explicit Edges(const QRect& rect)
        : Left(rect.x())
        , Top(rect.y())
        , Right(qint64{rect.x()} + rect.width())
        , Bottom(qint64{rect.y()} + rect.height())
    {}
};

bool HasPositiveSize(const QRect& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

bool ContainsPoint(const QRect& rect, qint64 x, qint64 y)
{
    const Edges edges(rect);
    return edges.Left <= x && x < edges.Right && edges.Top <= y && y < edges.Bottom;
}

bool ContainsRect(const QRect& outer, const QRect& inner)
{
    const Edges a(outer);
    const Edges b(inner);
    return a.Left <= b.Left && b.Right <= a.Right && a.Top <= b.Top && b.Bottom <= a.Bottom;
}

// The overlap of two rectangles; empty (0 x 0) when they do not overlap.
QRect Overlap(const QRect& first, const QRect& second)
{
    const Edges a(first);
    const Edges b(second);
    const qint64 left = std::max(a.Left, b.Left);
    const qint64 top = std::max(a.Top, b.Top);
    const qint64 right = std::min(a.Right, b.Right);
    const qint64 bottom = std::min(a.Bottom, b.Bottom);
    if (right <= left || bottom <= top)
        return {};
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

qint64 Area(const QRect& rect)
{
    return HasPositiveSize(rect) ? qint64{rect.width()} * rect.height() : 0;
}

// The rectangle of a monitor as the lists give it: its information when that
// has a size, else the enumeration's own rectangle; none when neither has.
std::optional<MonitorEntry> EntryOf(const MonitorRecord& record)
{
    if (record.Info && HasPositiveSize(record.Info->Monitor))
        return MonitorEntry{record.Info->Monitor, record.Info->Flags};
    if (HasPositiveSize(record.CallbackRect))
        return MonitorEntry{record.CallbackRect, 0};
    return std::nullopt;
}

} // namespace

QRect MonitorQueries::GetVirtualScreenRect() const
{
    try {
        const QRect screen = m_source.VirtualScreen();
        if (HasPositiveSize(screen))
            return screen;
    } catch (...) {
    }
    return QRect(0, 0, 1920, 1080);
}

QList<MonitorEntry> MonitorQueries::GetMonitorsWithFlags() const
{
    QList<MonitorEntry> entries;
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (const auto entry = EntryOf(record))
                entries.append(*entry);
        }
    } catch (...) {
        entries.clear();
    }
    if (entries.isEmpty())
        entries.append(MonitorEntry{GetVirtualScreenRect(), 0});
    return entries;
}

QList<QRect> MonitorQueries::GetMonitorRects() const
{
    QList<QRect> rects;
    for (const MonitorEntry& entry : GetMonitorsWithFlags())
        rects.append(entry.Bounds);
    return rects;
}

QList<QRect> MonitorQueries::GetWorkAreaRects() const
{
    QList<QRect> rects;
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (record.Info && HasPositiveSize(record.Info->Work))
                rects.append(record.Info->Work);
        }
    } catch (...) {
        rects.clear();
    }
    if (rects.isEmpty())
        rects.append(GetVirtualScreenRect());
    return rects;
}

QRect MonitorQueries::GetWorkAreaUnion() const
{
    qint64 left = std::numeric_limits<qint32>::max();
    qint64 top = std::numeric_limits<qint32>::max();
    qint64 right = std::numeric_limits<qint32>::min();
    qint64 bottom = std::numeric_limits<qint32>::min();
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (!record.Info || !HasPositiveSize(record.Info->Work))
                continue;
            const Edges work(record.Info->Work);
            left = std::min(left, work.Left);
            top = std::min(top, work.Top);
            right = std::max(right, work.Right);
            bottom = std::max(bottom, work.Bottom);
        }
    } catch (...) {
        left = std::numeric_limits<qint32>::max();
    }
    if (left == std::numeric_limits<qint32>::max() || right <= left || bottom <= top)
        return GetVirtualScreenRect();
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRect MonitorQueries::GetPrimaryMonitor() const
{
    const QList<MonitorEntry> entries = GetMonitorsWithFlags();
    for (const MonitorEntry& entry : entries) {
        if (entry.Flags & NativeMethods::MonitorInfoFlagPrimary)
            return entry.Bounds;
    }
    return entries.first().Bounds;
}

QRect MonitorQueries::GetMonitorAtCursor() const
{
    std::optional<QPoint> cursor;
    try {
        cursor = m_source.CursorPos();
    } catch (...) {
    }
    if (cursor) {
        for (const QRect& rect : GetMonitorRects()) {
            if (ContainsPoint(rect, cursor->x(), cursor->y()))
                return rect;
        }
    }
    return GetVirtualScreenRect();
}

MonitorInfoAtPoint MonitorQueries::GetMonitorInfoAtPoint(int x, int y) const
{
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (record.Info && ContainsPoint(record.Info->Monitor, x, y))
                return MonitorInfoAtPoint{true, record.Info->DeviceName,
                                          (record.Info->Flags & NativeMethods::MonitorInfoFlagPrimary) != 0,
                                          record.Info->Monitor};
        }
    } catch (...) {
    }
    return {};
}

MonitorAndWorkArea MonitorQueries::GetMonitorAndWorkAreaForRegion(const QRect& region) const
{
    qint64 bestArea = -1;
    MonitorAndWorkArea best;
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (!record.Info || !HasPositiveSize(record.Info->Monitor))
                continue;
            const qint64 area = Area(Overlap(record.Info->Monitor, region));
            // Only a larger overlap wins: on a tie the monitor enumerated first stays.
            if (area > bestArea) {
                bestArea = area;
                best.Monitor = record.Info->Monitor;
                best.WorkArea = HasPositiveSize(record.Info->Work) ? record.Info->Work : record.Info->Monitor;
            }
        }
    } catch (...) {
        bestArea = -1;
    }
    if (bestArea > 0)
        return best;

    MonitorAndWorkArea fallback;
    fallback.Monitor = GetMonitorAtCursor();
    fallback.WorkArea = fallback.Monitor;
    for (const QRect& work : GetWorkAreaRects()) {
        const QRect shared = Overlap(work, fallback.Monitor);
        if (HasPositiveSize(shared)) {
            fallback.WorkArea = shared;
            break;
        }
    }
    return fallback;
}

bool MonitorQueries::IsRegionOnSingleMonitor(const QRect& region) const
{
    if (!HasPositiveSize(region))
        return false;
    const QList<QRect> rects = GetMonitorRects();
    return std::any_of(rects.cbegin(), rects.cend(), [&](const QRect& rect) { return ContainsRect(rect, region); });
}

int MonitorQueries::GetMaxDisplayFrequency() const
{
    int highest = MinimumFrequency;
    try {
        for (const MonitorRecord& record : m_source.EnumerateMonitors()) {
            if (!record.Info)
                continue;
            const std::optional<int> frequency = m_source.DisplayFrequency(*record.Info);
            if (frequency && *frequency > highest && *frequency <= MaximumFrequency)
                highest = *frequency;
        }
    } catch (...) {
    }
    return highest;
}

} // namespace Ostrane::Platform
