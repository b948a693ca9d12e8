#pragma once

#include "core/capture/detection/DetectionEvent.h"
#include "core/capture/detection/DetectionScheduler.h"
#include "core/capture/detection/ElementDetector.h"
#include "platform/native/NativeHandle.h"

#include <QPoint>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture {

// The Element mode's detection thread: pointer positions reach it through
// one pending slot and a wake-up, so bursts of moves collapse into the
// latest, and at most one detection runs per 10 ms. The thread runs once per
// capture; after Stop it cannot start again.
class FastMsaaWorker
{
public:
    static constexpr const char* ThreadName = "Ostrane.FastMsaaWorker";
    static constexpr qint64 ThrottleMs = 10;
    static constexpr qint64 SlowDetectionMs = 39;
    static constexpr qint64 PerfPeriodMs = 999;
    static constexpr int StopWaitMs = 500;

    using ElementChangedEvent = DetectionEvent<const std::optional<ElementChain>&, const QPoint&>;

    explicit FastMsaaWorker(std::shared_ptr<ElementDetector> detector = {},
                            std::shared_ptr<DetectionScheduler> scheduler = {});
    ~FastMsaaWorker();
    FastMsaaWorker(const FastMsaaWorker&) = delete;
    FastMsaaWorker& operator=(const FastMsaaWorker&) = delete;

    const std::shared_ptr<ElementDetector>& Detector() const;
    // Raised on the worker thread with the new chain and its point.
    ElementChangedEvent& ElementChanged();

    void SetIgnoredWindow(Platform::NativeHandle handle);
    Platform::NativeHandle IgnoredWindow() const;
    // Pausing drops the pending point and forgets the last chain.
    void SetPaused(bool paused);
    bool IsPaused() const;

    // Throws std::logic_error naming the worker after Dispose.
    void Start();
    // Waits at most StopWaitMs for the thread, then clears the detector.
    void Stop();
    void NotifyPointerMoved(const QPoint& point, bool force = false);
    void Dispose();

    static bool NullableRectArraysEqual(const std::optional<ElementChain>& a, const std::optional<ElementChain>& b);

    class State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Ostrane::Core::Capture
