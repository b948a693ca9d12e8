#pragma once

#include "core/capture/detection/DetectionScheduler.h"
#include "platform/native/NativeHandle.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>

#include <memory>
#include <mutex>
#include <optional>

namespace Ostrane::Core::Capture {

// Which top-level window lies under a point, answered from a snapshot of the
// windows on screen; a point no snapshot entry holds costs one hit test.
// Rectangles are screen pixels, left and top inclusive.
class WindowDetector
{
public:
    struct Entry
    {
        Platform::NativeHandle Handle = 0;
        QRect Bounds;
    };

    static constexpr qint64 PerfPeriodMs = 1000;
    static constexpr qint64 SlowCallMs = 12;

    explicit WindowDetector(std::shared_ptr<DetectionScheduler> scheduler = {});
    virtual ~WindowDetector() = default;
    WindowDetector(const WindowDetector&) = delete;
    WindowDetector& operator=(const WindowDetector&) = delete;

    // Windows never reported (the capture overlay).
    void AddExcludedWindow(Platform::NativeHandle handle);
    QSet<Platform::NativeHandle> ExcludedWindows() const;

    virtual void RefreshWindowSnapshot();
    virtual std::optional<QRect> DetectWindowAt(const QPoint& point);

    QList<Entry> Snapshot() const;
    static bool IsValidWindowBounds(const QRect& bounds);
    // "{X=..,Y=..,Width=..,Height=..}", or "null".
    static QString RectText(const std::optional<QRect>& rect);

private:
    std::optional<QRect> DetectFromSnapshot(const QPoint& point) const;
    std::optional<QRect> DetectByHitTest(const QPoint& point) const;
    void Count(bool fallback, qint64 durationMs, const std::optional<QRect>& result);

    std::shared_ptr<DetectionScheduler> m_scheduler;
    mutable std::mutex m_lock;
    QList<Entry> m_snapshot;
    QSet<Platform::NativeHandle> m_excluded;
    // Touched only by the thread that detects.
    int m_calls = 0;
    int m_fallbacks = 0;
    int m_slow = 0;
    qint64 m_periodStart = 0;
};

} // namespace Ostrane::Core::Capture
