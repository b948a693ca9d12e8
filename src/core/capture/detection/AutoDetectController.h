#pragma once

#include "core/capture/detection/ChildWindowDetector.h"
#include "core/capture/detection/DetectMode.h"
#include "core/capture/detection/DetectionEvent.h"
#include "core/capture/detection/DetectionScheduler.h"
#include "core/capture/detection/FastMsaaWorker.h"
#include "core/capture/detection/WindowDetector.h"

#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture {

// Decides, for every pointer position before a selection is dragged, which
// rectangle the capture overlay highlights: the top-level window, a useful
// child window or the accessible element under the pointer, by DetectMode.
// The UI thread calls the public operations; HighlightChanged is raised on
// whichever thread found the change, only when the value changed.
class AutoDetectController
{
public:
    // Auto mode: how the pointer must rest before child windows and
    // elements are asked.
    static constexpr double StableRadiusPx = 8;
    static constexpr double ResetRadiusPx = 20;
    static constexpr qint64 StableAfterMs = 250;
    static constexpr qint64 MinStableProbeGapMs = 44;
    static constexpr qint64 LockHoldMs = 400;
    static constexpr int LockMarginPx = 20;
    static constexpr int MoveProbeDelayMs = 270;
    static constexpr int MissProbeDelayMs = 100;
    static constexpr int CandidateProbeDelayMs = 70;

    // Empty members are made here.
    struct Detectors
    {
        std::shared_ptr<WindowDetector> Window;
        std::shared_ptr<ChildWindowDetector> ChildWindow;
        std::shared_ptr<FastMsaaWorker> Worker;
        std::shared_ptr<DetectionScheduler> Scheduler;
    };

    using HighlightChangedEvent = DetectionEvent<const std::optional<QRect>&>;

    explicit AutoDetectController(Detectors detectors = {});
    ~AutoDetectController();
    AutoDetectController(const AutoDetectController&) = delete;
    AutoDetectController& operator=(const AutoDetectController&) = delete;

    HighlightChangedEvent& HighlightChanged();
    std::optional<QRect> CurrentHighlight() const;

    DetectMode Mode() const;
    // Throws std::logic_error naming the controller after Dispose.
    void SetMode(DetectMode mode);
    bool IsPaused() const;
    void SetPaused(bool paused);
    int ElementDwellMs() const;
    void SetElementDwellMs(int milliseconds);
    double ElementDwellDeadbandPx() const;
    void SetElementDwellDeadbandPx(double pixels);

    // The overlay's own window, never detected by any detector.
    void RegisterOverlayWindow(Platform::NativeHandle handle);
    void RefreshWindowSnapshot();

    // Throws std::logic_error after Dispose.
    void Start();
    void Stop();
    // Once; also stops the worker's thread.
    void Dispose();

    // Screen pixels.
    void NotifyPointerMoved(const QPoint& point);
    // Element mode: positive steps outwards to enclosing elements.
    void ChangeHighlightLevel(int delta);
    // Element mode only; waits for the tree under the point.
    void PrewarmElementSnapshots(const QPoint& point);
    // The first highlight before the overlay shows; elements only when
    // allowed (their trees were read in time), and only from trees already
    // read, so the UI thread never waits for the accessibility service.
    void PrefetchInitialHighlight(const QPoint& point, bool allowElement);

    const std::shared_ptr<WindowDetector>& WindowDetectorInstance() const;
    const std::shared_ptr<ChildWindowDetector>& ChildWindowDetectorInstance() const;
    const std::shared_ptr<FastMsaaWorker>& Worker() const;

    static double Distance(const QPoint& a, const QPoint& b);
    static QRect ExpandRect(const QRect& rect, int margin);
    static bool AreSimilarRects(const QRect& a, const QRect& b);
    static bool IsReasonableElementRect(const QPoint& point, const std::optional<QRect>& element,
                                        const std::optional<QRect>& window);
    static bool IsStrongElementRectForAuto(const QPoint& point, const std::optional<QRect>& element,
                                           const std::optional<QRect>& window);

    class State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Ostrane::Core::Capture
