#pragma once

#include "longscroll/LongScrollBitmapPool.h"
#include "longscroll/LongScrollClock.h"
#include "longscroll/LongScrollControlBar.h"
#include "longscroll/LongScrollFrameQueue.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/LongScrollPeriodicTimer.h"
#include "longscroll/LongScrollResult.h"
#include "longscroll/StitchedStrip.h"
#include "longscroll/StripArena.h"
#include "longscroll/stitching/ScrollEstimate.h"
#include "platform/gestures/MouseHookEvent.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QThread;
class QTimer;

namespace Ostrane::Core {
class AppSettings;
class HotKeyManager;
namespace Capture {
class HdrScreenCapture;
}
} // namespace Ostrane::Core

namespace Ostrane::Platform {
class X11ScreenGrabber;
}

namespace Ostrane::LongScroll {

class LongScrollMouseHook;
class LongScrollPreviewWindow;
class LongScrollSession;
class NativeLongScrollOverlay;
class StitchWorker;

// One long-scroll run: the capture thread grabs the region into the frame
// queue while the page scrolls, the stitch worker lays the frames onto the
// canvas, and a completion key or a bar button ends the run with the image
// copied, pinned, saved or dropped. The object lives until RunAsync's task
// has ended; created, run and ended on the UI thread.
class LegacyLongScrollSession
{
public:
    // Where the run's outside parts come from; tests replace them.
    struct Environment
    {
        LongScrollControlWindowFactory* Windows = nullptr;
        LongScrollClock Clock = LongScrollClock::System();
        // The save-as picker; none uses the bar's dialog.
        std::function<QCoro::Task<std::optional<QString>>()> PickSaveAsPath;
        // Each frame the stitch worker takes, before it is laid down (worker thread).
        std::function<void(const CapturedFrame&)> FrameTaken;
        // The memory reports after a run: 2 s after its clean-up, then 8 s later.
        std::pair<int, int> MemoryReportDelaysMs{2000, 8000};
        // The pointer on the screen; none when it cannot be read.
        std::function<std::optional<QPoint>()> CursorPosition;
        // Answer in place of ImageStitcher's direction search and full
        // estimate when set, for runs that need their answer fixed.
        std::function<ScrollEstimate(const QImage&, const QImage&, ScrollAxis, int, double, int, int)>
            EstimateByDirection;
        std::function<ScrollEstimate(const QImage&, const QImage&, ScrollAxis, int)> FullEstimate;
        // Wheel input at the pointer: the wheel flag (0x0800 vertical, 0x1000
        // horizontal) and the amount in 120ths; false when it failed.
        std::function<bool(quint32, int)> InjectWheel;
        // Puts the pointer at a root position.
        std::function<bool(const QPoint&)> MoveCursor;
        std::function<bool()> ShiftDown;
        // The auto-scroll's timer around its callback.
        std::function<std::unique_ptr<LongScrollPeriodicTimer>(std::function<void()>)> CreateTimer;
        // The run watches the mouse for direction hints and the wheel block.
        bool WatchMouse = true;
        // Runs as the trim drag's release starts to change the canvas.
        std::function<void()> BeforeManualOffsetRelease;
        // Runs on the UI thread once the result's copy is asked for, before
        // it is waited for.
        std::function<void()> AfterClipboardCopyAsked;
    };

    // The mean luma of an 8 x 8 grid of cells over the rows to be added.
    using Fingerprint = std::array<quint8, 64>;
    // The mean luma of cells 4 pixels across and an eighth of the lines to
    // be added along: fine enough to see a small mark the 8 x 8 grid
    // averages away.
    using StripDetail = std::vector<quint8>;

    LegacyLongScrollSession(const LongScrollSession& entry, Environment environment);
    LegacyLongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings,
                            Environment environment);
    ~LegacyLongScrollSession();
    LegacyLongScrollSession(const LegacyLongScrollSession&) = delete;
    LegacyLongScrollSession& operator=(const LegacyLongScrollSession&) = delete;

    QCoro::Task<LongScrollResult> RunAsync();

    // The bar's requests, also reached through its events.
    // Arguments are copied before the first suspension: the compiler
    // destroys by-value arguments of coroutines twice.
    QCoro::Task<void> FinishInternalCoreAsync(bool copyToClipboard, const QString& savePath, bool cancel,
                                              bool asSticker);
    QCoro::Task<void> FinishAsStickerAsync();
    QCoro::Task<void> QuickSaveAsync();
    QCoro::Task<void> SaveAsAsync(const std::function<QCoro::Task<std::optional<QString>>()>& picker = {});

    QString ResolveFileName() const;
    QString ResolveDefaultOutputPath() const;
    static bool IsDirectoryWritable(const QString& directory);
    static QString NormalizeSaveAsPath(const QString& path);

    void ApplyLongScrollWindowZOrder();
    QString FormatOutputSize(int alongLength) const;
    int GetDisplayHeight() const;

    // The control bar beside the region: placement, status line and hints.
    struct BarPlacementInput
    {
        QRect Region;
        QRect VirtualScreen;
        QSize Window;
        std::optional<QRect> Preview;
        bool RememberedBelow = true;
        int RememberedY = -1;
    };
    struct BarPlacement
    {
        QPoint Window;
        bool Below = true;
        bool Conflicts = false;
        // The visible bar lies over the region itself.
        bool OverRegion = false;
    };
    static BarPlacement ComputeBarPlacement(const BarPlacementInput& input);
    void PlaceControlWindow();
    void UpdateStatusHint(const QString& text, bool emphasize, bool temporary);
    void ShowMaxHeightNotice();
    QString FormatBudgetMetrics() const;
    void ClearRealignmentHint();
    // Where PlaceControlWindow put the bar, physical pixels; empty before.
    QRect PlacedBarRect() const { return m_lastBarRect; }
    // The live preview beside the region; null when the settings turn it off.
    LongScrollPreviewWindow* PreviewWindow() const { return m_preview.get(); }
    // Feeds the preview took, and whether one the throttle skipped waits for a retry.
    qint64 PreviewPushes() const { return m_previewPushes.load(); }
    bool IsPreviewPushPending() const { return m_previewFlushPending.load() != 0; }
    bool IsBarBelow(ScrollAxis axis) const
    {
        return axis == ScrollAxis::Vertical ? m_barBelowVertical : m_barBelowHorizontal;
    }
    void SetCrossCuts(int top, int bottom);

    // Auto-scroll (LegacyLongScrollSessionAutoScroll.cpp).
    static constexpr int AutoScrollMinIntervalMs = 120;
    static constexpr int AutoScrollMaxIntervalMs = 1000;
    void OnAutoScrollClicked();
    void OnAutoScrollDirectionFlip();
    void OnAutoScrollIntervalWheel(int delta);
    void SetAutoScrollEnabled(bool enabled);
    void StopAutoScrollInternal();
    // The timer's callback: one tick unless one runs already.
    void RunAutoScrollTimerCallback();
    void AutoScrollTick();
    bool ShouldWaitForAutoScroll(qint64 now) const;
    // The stitch worker's answers.
    void MarkAutoScrollResponse();
    void SetAlignmentPending();
    bool AutoScrollEnabled() const { return m_autoScrollEnabled.load(); }
    int AutoScrollDirection() const { return m_autoScrollDirection.load(); }
    int AutoScrollIntervalMs() const { return m_autoScrollIntervalMs.load(); }
    int InjectionSerial() const { return m_injectionSerial.load(); }
    int AutoScrollResponses() const { return m_autoScrollResponses.load(); }

    // The axis button and the trim handle (LegacyLongScrollSessionManualOffset.cpp).
    void OnAxisToggleClicked();
    void SwitchAxis(ScrollAxis axis);
    void OnManualOffsetStarted();
    // The drag's distance along the axis, physical pixels, positive down or right.
    void OnManualOffset(int shift);
    void OnManualOffsetReleased();
    void UpdatePreviewDragSuppression(int shift);
    // A negative cut grows the region on its side.
    void ApplyCaptureRegionCrop(int leadingCut, int trailingCut);
    QRect CaptureRegion() const { return m_captureRect; }
    NativeLongScrollOverlay* Overlay() const { return m_overlay.get(); }
    bool IsManualOffsetActive() const { return m_manualOffsetActive.load() != 0; }
    bool IsPreviewSuppressed() const { return m_previewSuppressed; }

    // The mouse hook and the direction hints (LegacyLongScrollSessionMouseHook.cpp).
    void InstallMouseHook();
    void UninstallMouseHook();
    // True when the input is kept from the page (the wheel at the limit).
    bool HookMouseProc(const Platform::MouseHookEvent& event);
    void HandleHorizontalScrollbarDragMessage(quint32 message, const QPoint& point);
    bool IsHorizontalScrollbarBandPoint(int x, int y) const;
    int GetRecentWheelDirection(QString& source) const;
    int GetRecentHorizontalScrollbarDragDirection() const;
    bool IsMouseHookInstalled() const;
    bool IsWheelBlocked() const;
    int SwallowedWheels() const;

    // For diagnostics and tests.
    const LongScrollOptions& Options() const { return m_options; }
    QString StatusText() const;
    LongScrollControlBar* ControlBar() const { return m_controlBar.get(); }
    int FrameQueueCapacity() const { return m_queueCapacity; }
    int DroppedFrames() const { return m_droppedFrames.load(); }
    bool IsRunning() const { return m_running.load(); }
    bool IsFinishing() const { return m_finishing.load() != 0; }
    bool HasCaptureThread() const;
    bool HasCompletionShortcuts() const;
    int StripCount() const;
    int BitmapsHeld() const;
    int CanvasLength() const;
    int ViewportPosition() const;
    bool MaximumReached() const { return m_maximumReached.load(); }
    bool MemoryPressure() const { return m_memoryPressure.load(); }
    bool EndReached() const { return m_endReached.load(); }
    int IdenticalFrames() const { return m_identicalFrames.load(); }
    qint64 GatedFrames() const { return m_gatedCount.load(); }
    int AcceptedFrames() const { return m_acceptedFrames.load(); }
    int CanvasStart() const;
    struct StripPlacement
    {
        int AlongOffset = 0;
        int AlongLength = 0;
        int OverlapLength = 0;
        // Across the axis, as the bitmap holds it.
        int CrossLength = 0;
    };
    // In the order the strips were added.
    std::vector<StripPlacement> StripPlacements() const;
    int BlendedStep() const;
    int FailStreak() const;
    LongScrollBitmapPool* BitmapPool() const { return m_pool.get(); }

    // The stitching alone, without the screen (replays and benches): the
    // pool and the worker are made, and each frame is laid down on the
    // calling thread as the worker's own thread would. With a window
    // factory the bar is made and wired too, not shown.
    void BeginStitching();
    void StitchFrame(CapturedFrame frame);
    void EndStitching();
    // The strips and fixed layers composed, the canvas left as it is.
    QImage ComposeCanvas() const;

    // The canvas (the caller holds no lock; each takes the canvas lock).
    int GetAlongLength(const QImage& image) const;
    int GetCrossLength(const QImage& image) const;
    QRect CreateAlongRectangle(const QImage& image, int alongOffset, int alongLength) const;
    QRect CreateStripRectangle(const QImage& image, int alongOffset, int alongLength) const;
    QImage CloneAlongBitmap(const QImage& image, int alongOffset, int alongLength) const;
    QImage CropFixedTop(const QImage& image, int length) const;
    QImage CropFixedBottom(const QImage& image, int length) const;
    QImage CropScrollableMiddle(const QImage& image, int top, int bottom) const;
    // The middle's pixels in place, without a copy: valid while image's
    // pixels are; null when there is no middle.
    QImage WrapScrollableMiddle(const QImage& image, int top, int bottom) const;
    void CalculateFixedLayerHeights(int along, int& top, int& bottom) const;
    // Starts the canvas from the first frame; false when it holds no middle.
    bool StartCanvas(const QImage& frame);
    // True when the canvas grew; covered when only the viewport moved.
    bool TryApplyFrameToCanvas(const QImage& image, int newPosition, bool dirUp, bool& covered);
    void ClampCurrentViewportLocked();
    static int CalculateCompositedHeight(std::span<const StitchedStrip* const> strips, int fallback);

    // Fixed layers: still bands at both ends of the first strip become
    // layers drawn once; sideways, still rows across the axis are cut from
    // every strip (LegacyLongScrollSessionFixedLayers.cpp, stitch worker).
    bool TryPromoteInitialFixedLayers(int staticLeading, int staticTrailing);
    bool TryCommitFrameAfterFixedLayerPromotion(const QImage& frame, int size, bool dirUp, bool& covered);
    // From the newest frame on the side the page moved to.
    void UpdateTopBoundaryFixedLayer(const QImage& frame);
    void UpdateBottomBoundaryFixedLayer(const QImage& frame);
    // A sparse FNV-1a of the rectangle's pixels; 0 for none or a failure.
    static quint64 HashBitmapRegion(const QImage& image, const QRect& rectangle);
    void TryLockCrossStaticBands(const QImage& previous, const QImage& current, int size);
    static void DetectCrossStaticRows(const QImage& a, const QImage& b, int maxRows, int& topRows, int& bottomRows);
    void RebuildStripsWithCrossCuts();
    // The image without the cross cuts; none when no cut applies.
    std::optional<QImage> TryCrossCropClone(const QImage& image) const;
    // The fixed layers (physical pixels) and the cuts, for diagnostics and tests.
    struct FixedLayerState
    {
        int TopHeight = 0;
        int BottomHeight = 0;
        QSize TopSize;
        QSize BottomSize;
        int CrossCutTop = 0;
        int CrossCutBottom = 0;
        int Retired = 0;
    };
    FixedLayerState FixedLayers() const;

    // Duplicate appends, the memory budget and the bitmap pool.
    static std::optional<Fingerprint> ComputeStripFingerprint(const QImage& image, const QRect& rectangle);
    static double FingerprintDistance(const std::optional<Fingerprint>& a, const std::optional<Fingerprint>& b);
    static StripDetail ComputeStripDetail(const QImage& image, const QRect& rectangle, bool horizontal);
    // Whether two details of the same grid show different content somewhere.
    static bool DetailsDiffer(const StripDetail& a, const StripDetail& b);
    // A detail, when given, that differs from the last appended one makes
    // the lines no duplicate whatever the fingerprints say.
    bool IsDuplicateAppend(const std::optional<Fingerprint>& fingerprint, int addLength, const QString& side,
                           const StripDetail& detail = {});
    void EvaluateBudgetPressureLocked();
    void ReturnToPool(QImage bitmap);

private:
    friend class StitchWorker;

    // The run's own object on the UI thread: queued calls go with it.
    std::unique_ptr<QObject> m_context;

    QCoro::Task<LongScrollResult> BringUpAsync();
    void SeedInitialFrame();
    void CaptureLoop();
    void InitDIB();
    void CleanupDIB();
    bool IsScreenBitsUnchanged();
    QImage TakePooledBitmap();
    void EndCaptureQueue();
    void UpdateStatus();
    void UpdatePreview();
    void UpdatePreviewCore();
    // Only the page's position moved: the preview centres on it.
    void PushPreviewViewport();
    // A feed the throttle skipped, from the capture thread's idle turns.
    void FlushPendingPreview();
    // The status and the preview follow the canvas, on the UI thread.
    void PostCanvasChanged();
    void Post(std::function<void()> fn);
    std::unique_ptr<StitchedStrip> CreateStrip(QImage image, int alongOffset, int overlapLength) const;
    void RetireFixedBitmapLocked(StripBitmap& bitmap);

    void UpdateBoundaryFixedLayer(const QImage& frame, bool top);

    // The trim's own parts; the Locked ones run under the canvas lock.
    int OverlayShiftDirection() const;
    void DrainCaptureQueue();
    void ReleaseManualOffset(int offset);
    int TrimCanvasStartLocked(int length);
    int TrimCanvasEndLocked(int length);
    int CompositedLengthLocked() const;
    void ReplaceStripLocked(std::size_t index, std::unique_ptr<StitchedStrip> replacement);
    void LogTrimLocked(const QString& side, int trimmed, int rest);
    void RetireStripLocked(std::unique_ptr<StitchedStrip> strip);

    // Auto-scroll's own parts.
    void ClearAlignmentState();
    void EnsureAutoScrollTimer();
    void ChangeAutoScrollTimer(int dueMs, int periodMs);
    void DisposeAutoScrollTimer();
    bool WaitForAutoScrollTickToLeave();
    void MoveCursorToCaptureRegionCenterForAutoScroll();
    void PostAutoScrollBarState(bool withDirection);

    void StartCompletionShortcuts();
    void StopCompletionShortcuts();
    void WireControlBar();
    QCoro::Task<LongScrollResult> SaveFinalAsync(bool copyToClipboard, const QString& savePath, bool asSticker);
    QCoro::Task<LongScrollResult> WriteImageAsync(const QImage& image, const QString& path, bool saveAs);
    QCoro::Task<void> WaitForThreadsAsync();
    void LogPipelinePerf() const;
    void DeliverResult(LongScrollResult result);

    QCoro::Task<void> CleanupAfterFinishAsync();
    static void DisposeStrips(std::vector<std::unique_ptr<StitchedStrip>>& strips);
    static void ForceLongScrollMemoryCleanup(int firstDelayMs, int secondDelayMs);

    LongScrollOptions m_options;
    std::shared_ptr<const Core::AppSettings> m_settings;
    Environment m_environment;
    QRect m_captureRect;

    // Canvas: under m_canvasLock.
    mutable std::recursive_mutex m_canvasLock;
    // Carves the strips' pixels; each strip keeps its block alive.
    StripArena m_stripArena;
    std::vector<std::unique_ptr<StitchedStrip>> m_strips;
    std::vector<StripBitmap> m_retiredBitmaps;
    StitchedStrip* m_activeStrip = nullptr;
    int m_canvasLength = 0;
    int m_canvasStart = 0;
    int m_canvasEnd = 0;
    int m_viewportPosition = 0;
    int m_viewportLength = 0;
    int m_lastExtensionDirection = 0;
    int m_fixedTopHeight = 0;
    int m_fixedBottomHeight = 0;
    StripBitmap m_fixedTopBitmap;
    StripBitmap m_fixedBottomBitmap;
    // Of the pixels each fixed bitmap was cut from; 0 for none.
    quint64 m_fixedTopHash = 0;
    quint64 m_fixedBottomHash = 0;
    // Set by the bar's owner, read by the worker.
    std::atomic<int> m_crossCutTop{0};
    std::atomic<int> m_crossCutBottom{0};
    bool m_crossStaticBandsLocked = false;
    QString m_statusText = QStringLiteral("待命");
    std::optional<Fingerprint> m_lastAppendedFingerprint;
    StripDetail m_lastAppendedDetail;
    int m_duplicateStreak = 0;
    int m_budgetCheckCounter = 0;
    std::atomic<bool> m_maximumReached{false};
    std::atomic<bool> m_memoryPressure{false};
    std::atomic<int> m_rebase{0};

    std::unique_ptr<LongScrollFrameQueue> m_queue;
    int m_queueCapacity = 0;
    std::unique_ptr<LongScrollBitmapPool> m_pool;
    std::atomic<bool> m_cancelled{false};

    // Capture thread only, after it starts.
    std::unique_ptr<Platform::X11ScreenGrabber> m_grabber;
    std::unique_ptr<Core::Capture::HdrScreenCapture> m_hdr;
    QByteArray m_comparerSnapshot;
    bool m_comparerPrimed = false;

    std::unique_ptr<QThread> m_captureThread;
    std::unique_ptr<StitchWorker> m_stitchWorker;

    std::atomic<bool> m_running{false};
    std::atomic<int> m_finishing{0};
    std::atomic<int> m_saveAsPause{0};
    std::mutex m_pauseLock;
    std::shared_ptr<std::promise<void>> m_pauseAcknowledgement;
    std::atomic<int> m_manualOffsetActive{0};
    int m_manualOffset = 0;
    bool m_previewSuppressed = false;
    std::atomic<int> m_regionChanged{0};
    std::atomic<qint64> m_lastScreenChange{0};
    std::atomic<qint64> m_lastEstimate{0};
    std::atomic<qint64> m_captureBackpressureTicks{0};
    std::atomic<int> m_droppedFrames{0};
    std::atomic<bool> m_autoScrollEnabled{false};

    // Auto-scroll.
    std::atomic<int> m_autoScrollDirection{1};
    bool m_autoScrollDirectionChosen = false;
    std::atomic<int> m_autoScrollIntervalMs{70};
    std::mutex m_autoScrollTimerLock;
    std::unique_ptr<LongScrollPeriodicTimer> m_autoScrollTimer;
    std::atomic<int> m_tickGuard{0};
    std::atomic<int> m_injectionSerial{0};
    std::atomic<int> m_serialAtLastResponse{0};
    std::atomic<qint64> m_lastInjectionTime{0};
    std::atomic<qint64> m_lastResponseTime{0};
    std::atomic<int> m_injectionLogCount{0};
    std::atomic<int> m_responseLogCount{0};
    std::atomic<int> m_outsideCount{0};

    // The mouse hook and its hints.
    std::unique_ptr<LongScrollMouseHook> m_mouseHook;
    std::atomic<int> m_recentWheelDirection{0};
    std::atomic<int> m_recentWheelSource{0};
    std::atomic<qint64> m_lastWheelTime{0};
    std::atomic<int> m_scrollbarDragActive{0};
    std::atomic<int> m_scrollbarDragLastX{0};
    std::atomic<int> m_scrollbarDragDirection{0};
    std::atomic<qint64> m_lastScrollbarDragTime{0};
    std::atomic<int> m_hookLogCount{0};
    std::atomic<int> m_dragLogCount{0};
    // The bar's last placed rectangle, for the hook's thread.
    std::atomic<qint64> m_barRectTopLeft{0};
    std::atomic<qint64> m_barRectSize{0};

    // Stitch telemetry, written by the worker.
    std::atomic<int> m_framesProcessed{0};
    std::atomic<qint64> m_processTicks{0};
    std::atomic<qint64> m_queueWaitTicks{0};
    std::atomic<qint64> m_queueWaitMaxTicks{0};
    std::atomic<int> m_busy{0};
    std::atomic<qint64> m_lastStationary{0};
    std::atomic<qint64> m_stationaryCount{0};
    std::atomic<qint64> m_gatedCount{0};
    std::atomic<qint64> m_fastCount{0};
    std::atomic<qint64> m_fastMs{0};
    std::atomic<qint64> m_fallbackCount{0};
    std::atomic<qint64> m_fallbackMs{0};
    std::atomic<qint64> m_featureCalls{0};
    std::atomic<qint64> m_featureTicks{0};
    std::atomic<qint64> m_telemetryFrames{0};
    std::atomic<qint64> m_telemetryAccepted{0};
    std::atomic<qint64> m_telemetryStepSum{0};
    std::atomic<int> m_telemetryStepMax{0};
    std::atomic<qint64> m_telemetryWindowStart{0};
    std::atomic<int> m_decisionLogCounter{0};
    std::atomic<int> m_identicalFrames{0};
    std::atomic<bool> m_endReached{false};
    std::atomic<int> m_alignmentPending{0};
    std::atomic<qint64> m_alignmentPendingSince{0};
    std::atomic<int> m_autoScrollResponses{0};
    std::atomic<int> m_acceptedFrames{0};

    std::atomic<int> m_shortcutGeneration{0};
    std::unique_ptr<Core::HotKeyManager> m_cancelHotKey;
    std::unique_ptr<Core::HotKeyManager> m_finishHotKey;

    std::unique_ptr<LongScrollControlBar> m_controlBar;
    std::unique_ptr<NativeLongScrollOverlay> m_overlay;
    std::unique_ptr<LongScrollPreviewWindow> m_preview;
    std::unique_ptr<QTimer> m_verificationTimer;

    // Control bar placement and status (LegacyLongScrollSessionBar.cpp).
    void WireBarPlacement(LongScrollControlBar::Events& events);
    bool m_barPlaced = false;
    bool m_barParked = false;
    QRect m_lastBarRect;
    int m_rememberedBarY = -1;
    bool m_barBelowVertical = true;
    bool m_barBelowHorizontal = false;
    std::atomic<qint64> m_lastStatusPush{0};
    // The preview feed: one push at a time, at most every 16 ms.
    std::mutex m_previewLock;
    std::atomic<qint64> m_lastPreviewPush{0};
    std::atomic<int> m_previewFlushPending{0};
    std::atomic<int> m_previewFlushGuard{0};
    // The last flush on the pool: the capture thread starts it, whoever
    // joined the capture thread waits for it, as it runs on this session.
    QFuture<void> m_previewFlush;
    std::atomic<qint64> m_previewPushTicks{0};
    std::atomic<qint64> m_previewPushes{0};
    std::atomic<qint64> m_lastHintTime{0};
    std::atomic<qint64> m_temporaryHintStamp{0};

    std::optional<LongScrollResult> m_result;
    bool m_resultDelivered = false;
    std::function<void()> m_resultReady;
};

} // namespace Ostrane::LongScroll
