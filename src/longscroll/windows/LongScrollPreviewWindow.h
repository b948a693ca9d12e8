#pragma once

#include "longscroll/LongScrollClock.h"
#include "longscroll/ScrollAxis.h"
#include "longscroll/StitchedStrip.h"
#include "longscroll/windows/FrameGeometry.h"
#include "longscroll/windows/LongScrollPreviewPlacer.h"
#include "longscroll/windows/PreviewRenderFrame.h"
#include "longscroll/windows/RenderInput.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace Ostrane::LongScroll {

class PreviewSurface;

// The live preview of the stitched image beside the region: a framed,
// click-through, never-focused topmost window that follows the page as it
// grows. The session's threads hand over strips and placement inputs; one
// pool task at a time renders the newest request; the UI thread presents
// each frame on its next animation frame. Shows nothing until it renders.
class LongScrollPreviewWindow
{
public:
    struct Environment
    {
        LongScrollClock Clock = LongScrollClock::System();
        // None: the monitors and the virtual screen of this desktop.
        std::function<QList<QRect>()> MonitorRects;
        std::function<QRect()> VirtualScreen;
        // None: the device pixel ratio of the window's screen.
        std::function<double()> DisplayScale;
        // The worker calls it before drawing a frame (pool thread).
        std::function<void(const RenderInput&)> BeforeRender;
    };

    struct Counters
    {
        qint64 Requests = 0;
        qint64 Renders = 0;
        qint64 Pixels = 0;
        qint64 Presents = 0;
        qint64 Failures = 0;
        qint64 Retries = 0;
        qint64 CacheDisposals = 0;
    };

    struct PresentChanges
    {
        bool RectChanged = false;
        bool SourceChanged = false;
    };

    // UI thread.
    LongScrollPreviewWindow(const QRect& region, ScrollAxis axis);
    LongScrollPreviewWindow(const QRect& region, ScrollAxis axis, Environment environment);
    ~LongScrollPreviewWindow();
    LongScrollPreviewWindow(const LongScrollPreviewWindow&) = delete;
    LongScrollPreviewWindow& operator=(const LongScrollPreviewWindow&) = delete;

    // The run's window operations, UI thread. Show places and styles the
    // window; it appears with its first frame.
    void Show();
    void Hide();
    bool IsVisible() const;
    void SetTopmostEnforced(bool enforced);
    void BringToTop();
    void Close();

    // Placement.
    void SetAnchor(const QRect& region, bool preferRight);
    void SetPlacementContext(const QRect& region, const std::optional<QRect>& avoid, int growth);
    QRect GetHostScreenRect() const;
    void SetSuppressedForSelectionDrag(bool suppressed);
    PlacementResult SolvePlacement(const QRect& region, const std::optional<QRect>& avoid, ScrollAxis axis, int width,
                                   int height, const QRect& monitor, bool preferLeft, bool preferBelow);
    void PositionNearCaptureRegion();
    QRect GetMonitorRect(const QRect& region);
    QRect ComputeMonitorRect(const QRect& region) const;
    double GetPreviewDpiScale();
    double ComputePreviewDpiScale() const;
    static int FramePad(double scale);
    quintptr GetWindowHwnd() const;

    // Requests, any thread.
    void UpdateStrips(ScrollAxis axis, std::span<const StitchedStrip* const> strips, int total,
                      const StripBitmap& leading, const StripBitmap& trailing);
    void UpdateViewport(ScrollAxis axis, int start, int length, int total, int leading, int trailing);
    void UpdateFrame(int maxWidth, int maxHeight);
    void ConfigureAxis(ScrollAxis axis);

    // Geometry, render worker.
    std::optional<FrameGeometry> PlanVerticalGeometry(const RenderInput& input);
    std::optional<FrameGeometry> PlanHorizontalGeometry(const RenderInput& input);
    static double CalculatePreviewSourceOffset(const RenderInput& input, double full, double shown, double scale);

    // Worker.
    void ShutdownRendering();
    void SchedulePreviewFrame();
    void DrainLatestPreviewFrameOnUi();
    void StartRenderWorkerForFrame();
    void RenderWorkerLoop();
    std::optional<PreviewRenderFrame> RenderPreviewFrame(const RenderInput& input);
    std::optional<PreviewRenderFrame> RenderFrameFromGeometry(const RenderInput& input, const FrameGeometry& geometry);
    void QueuePresentPreviewFrame(std::optional<PreviewRenderFrame> frame);
    static void ReleasePreviewRenderFrame(PreviewRenderFrame& frame);
    bool EnsurePreviewCache(int width, int height);
    void DisposePreviewCache();

    // Presentation, UI thread.
    void PresentPreviewFrame(const PreviewRenderFrame& frame);
    static QString RectText(const QRect& rect);

    // What the window did so far; diagnostics and tests.
    Counters GetCounters() const;
    RenderInput PeekRequest() const;
    bool IsPresentScheduled() const { return m_presentScheduled.load() != 0; }
    bool IsRendering() const;
    bool IsShuttingDown() const { return m_shutdown.load(); }
    bool IsSuppressed() const { return m_suppressed.load(); }
    int SuppressionPosts() const { return m_suppressionPosts.load(); }
    int Placements() const { return m_placements; }
    PresentChanges LastPresent() const { return m_lastPresent; }
    const QImage& DisplayedBitmap() const;
    QWidget* Window() const;

private:
    RenderInput PeekRequestLocked() const;
    void PreviewLog(const QString& message);
    bool Throttled(std::atomic<int>& counter, int first);
    void RequestAnimationFrame();
    void ClearUi();
    void ApplyNativeStyles();
    // The window's bounding shape to the frame's box where no compositor
    // runs; again: even when the box stayed.
    void CutToFrameBox(bool again);
    double ElapsedMs(qint64 ticks) const;

    Environment m_environment;
    QRect m_initialRect;
    QRect m_virtualScreen;
    std::unique_ptr<PreviewSurface> m_surface;
    bool m_closed = false;
    bool m_showRequested = false;
    bool m_topmostEnforced = true;
    bool m_styled = false;
    bool m_parked = false;
    // Without one, only the frame box is shown.
    bool m_hasCompositor = true;
    QRect m_boundingBox;
    // The frame's box in the window, physical pixels, of the latest frame.
    QRect m_frameBox;
    // The device pixel ratio the UI thread last saw.
    std::atomic<double> m_uiPixelRatio{1.0};
    int m_placements = 0;
    PresentChanges m_lastPresent;

    // Request and placement inputs: under m_stateLock.
    mutable std::mutex m_stateLock;
    ScrollAxis m_axis;
    std::optional<std::vector<std::shared_ptr<StitchedStrip>>> m_pendingStrips;
    StripBitmap m_pendingLeading;
    StripBitmap m_pendingTrailing;
    int m_total = 0;
    std::vector<const StitchedStrip*> m_lastSourceStrips;
    std::vector<std::shared_ptr<StitchedStrip>> m_lastPreviewReferences;
    std::optional<ScrollAxis> m_lastAxis;
    qint64 m_stripsTimestamp = 0;
    bool m_hasViewport = false;
    int m_viewportStart = 0;
    int m_viewportLength = 0;
    int m_leadingFixed = 0;
    int m_trailingFixed = 0;
    int m_maxFrameWidth = 300;
    int m_maxFrameHeight = 400;
    QRect m_anchor;
    bool m_preferRight = true;
    std::optional<QRect> m_avoid;
    int m_growth = 0;

    // Read without a lock by the session.
    std::atomic<qint64> m_hostTopLeft{0};
    std::atomic<qint64> m_hostSize{0};
    std::atomic<bool> m_hasHostRect{false};
    std::atomic<bool> m_suppressed{false};
    std::atomic<int> m_suppressionPosts{0};

    struct PlacementMemory
    {
        ScrollAxis Axis = ScrollAxis::Vertical;
        QRect Capture;
        QRect Monitor;
        bool Left = false;
        bool Below = false;
    };
    std::mutex m_placementLock;
    std::optional<PlacementMemory> m_placementMemory;

    std::mutex m_monitorLock;
    bool m_monitorValid = false;
    QRect m_monitorKey;
    QRect m_monitorValue;
    qint64 m_monitorTaken = 0;

    std::atomic<double> m_scaleValue{1.0};
    std::atomic<qint64> m_scaleTaken{0};
    std::atomic<bool> m_scaleTakenOnce{false};

    // Worker.
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_shutdownStarted{false};
    mutable std::mutex m_workerLock;
    std::condition_variable m_workerIdle;
    bool m_workerRunning = false;
    std::mutex m_presentLock;
    std::optional<PreviewRenderFrame> m_latestFrame;
    std::atomic<int> m_presentScheduled{0};
    bool m_animationPending = false;
    // The render cache, worker only: the surface's size and stride, kept
    // while the size stays; each frame's pooled buffer holds its pixels.
    QSize m_cacheSize;
    int m_cacheStride = 0;

    std::atomic<qint64> m_requests{0};
    std::atomic<qint64> m_renders{0};
    std::atomic<qint64> m_pixels{0};
    std::atomic<qint64> m_presents{0};
    std::atomic<qint64> m_renderTicks{0};
    std::atomic<qint64> m_renderMaxTicks{0};
    std::atomic<qint64> m_deliveryTicks{0};
    std::atomic<qint64> m_deliveryMaxTicks{0};
    std::atomic<qint64> m_failures{0};
    std::atomic<qint64> m_retries{0};
    std::atomic<qint64> m_cacheDisposals{0};
    std::atomic<int> m_stripsLogs{0};
    std::atomic<int> m_frameLogs{0};
    std::atomic<int> m_verticalLogs{0};
    std::atomic<int> m_horizontalLogs{0};
    std::atomic<int> m_presentLogs{0};
    std::atomic<int> m_logLine{0};
};

} // namespace Ostrane::LongScroll
