#include "core/capture/detection/WindowDetector.h"

#include "base/logging/AppLogger.h"
#include "platform/windows/WindowHelper.h"

#include <QElapsedTimer>

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;
using Platform::WindowHelper;

WindowDetector::WindowDetector(std::shared_ptr<DetectionScheduler> scheduler)
    : m_scheduler(scheduler ? std::move(scheduler) : DetectionScheduler::System())
    , m_periodStart(m_scheduler->NowMs())
{}

void WindowDetector::AddExcludedWindow(NativeHandle handle)
{
    const std::lock_guard guard(m_lock);
    m_excluded.insert(handle);
}

QSet<NativeHandle> WindowDetector::ExcludedWindows() const
{
    const std::lock_guard guard(m_lock);
    return m_excluded;
}

QList<WindowDetector::Entry> WindowDetector::Snapshot() const
{
    const std::lock_guard guard(m_lock);
    return m_snapshot;
}

bool WindowDetector::IsValidWindowBounds(const QRect& bounds)
{
    return !(bounds.x() == 0 && bounds.y() == 0 && bounds.width() == 0 && bounds.height() == 0) && bounds.width() > 2 &&
           bounds.height() > 2;
}

QString WindowDetector::RectText(const std::optional<QRect>& rect)
{
    if (!rect)
        return QStringLiteral("null");
    return QStringLiteral("{X=%1,Y=%2,Width=%3,Height=%4}")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

void WindowDetector::RefreshWindowSnapshot()
{
    const QSet<NativeHandle> excluded = ExcludedWindows();
    QList<Entry> snapshot;
    for (const NativeHandle handle : WindowHelper::EnumerateVisibleTopLevelWindows()) {
        if (excluded.contains(handle))
            continue;
        const QRect bounds = WindowHelper::GetWindowBounds(handle);
        if (IsValidWindowBounds(bounds))
            snapshot.append(Entry{handle, bounds});
    }
    const std::lock_guard guard(m_lock);
    m_snapshot = std::move(snapshot);
}

std::optional<QRect> WindowDetector::DetectFromSnapshot(const QPoint& point) const
{
    const std::lock_guard guard(m_lock);
    for (const Entry& entry : m_snapshot) {
        if (!m_excluded.contains(entry.Handle) && entry.Bounds.contains(point))
            return entry.Bounds;
    }
    return std::nullopt;
}

std::optional<QRect> WindowDetector::DetectByHitTest(const QPoint& point) const
{
    const QSet<NativeHandle> excluded = ExcludedWindows();
    const NativeHandle window = excluded.isEmpty()
                                    ? WindowHelper::GetTopLevelWindowFromPoint(point)
                                    : WindowHelper::GetTopLevelWindowFromPointIgnoringWindow(point, *excluded.cbegin());
    if (window == 0 || excluded.contains(window))
        return std::nullopt;
    const QRect bounds = WindowHelper::GetWindowBounds(window);
    if (!IsValidWindowBounds(bounds) || !bounds.contains(point))
        return std::nullopt;
    return bounds;
}

std::optional<QRect> WindowDetector::DetectWindowAt(const QPoint& point)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<QRect> result = DetectFromSnapshot(point);
    bool fallback = false;
    if (!result) {
        fallback = true;
        try {
            result = DetectByHitTest(point);
        } catch (const std::exception& error) {
            AppLogger::Warn(u"WindowDetector.DetectWindowAt failed: " + QString::fromLocal8Bit(error.what()));
            result = DetectFromSnapshot(point);
        }
    }
    Count(fallback, timer.elapsed(), result);
    return result;
}

void WindowDetector::Count(bool fallback, qint64 durationMs, const std::optional<QRect>& result)
{
    ++m_calls;
    if (fallback)
        ++m_fallbacks;
    if (durationMs >= SlowCallMs)
        ++m_slow;
    const qint64 now = m_scheduler->NowMs();
    if (now - m_periodStart < PerfPeriodMs)
        return;
    AppLogger::Info(QStringLiteral("AutoDetect.Window perf: count=%1, fallback=%2, slow=%3, last=%4ms, result=")
                        .arg(m_calls)
                        .arg(m_fallbacks)
                        .arg(m_slow)
                        .arg(durationMs) +
                    RectText(result));
    m_calls = 0;
    m_fallbacks = 0;
    m_slow = 0;
    m_periodStart = now;
}

} // namespace Ostrane::Core::Capture
