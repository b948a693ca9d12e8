#pragma once

#include "longscroll/ScrollAxis.h"
#include "platform/native/NativeHandle.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRegion>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace Ostrane::LongScroll {

// The capture region marked on screen while a run goes: four masks dim the
// monitor around it and a blue frame outlines it, 1 to 3 pixels outside, so
// nothing of the overlay lies in the grabbed pixels. Every window ignores the
// pointer and never takes the focus. The windows live on the overlay's own
// thread and X connection ("LongScroll.NativeOverlay"), so the UI thread never
// delays them. Without a compositor there are no masks, the frame alone.
// The public calls are safe from any thread.
class NativeLongScrollOverlay
{
public:
    static constexpr int ReadyTimeoutMs = 3000;
    static constexpr int InvokeTimeoutMs = 3000;
    static constexpr int JoinTimeoutMs = 1000;
    static constexpr int FrameInflate = 3;
    static constexpr int FrameThickness = 2;
    static constexpr quint32 FrameColor = 0x3388FF;
    static constexpr int MaskAlpha = 86;

    enum class FrameStyle
    {
        Dashed,
        Solid
    };
    enum Mask
    {
        Top,
        Bottom,
        Left,
        Right
    };

    static QByteArray ThreadName() { return QByteArrayLiteral("LongScroll.NativeOverlay"); }

    NativeLongScrollOverlay(const QRect& region, ScrollAxis axis);
    ~NativeLongScrollOverlay();
    NativeLongScrollOverlay(const NativeLongScrollOverlay&) = delete;
    NativeLongScrollOverlay& operator=(const NativeLongScrollOverlay&) = delete;

    // Makes the windows once; throws TimeoutError or InvalidOperationError.
    void Show();
    // The overlay thread has its connection (or failed to); false on time-out.
    bool WaitUntilReady(int timeoutMs);
    // Restacks the windows on top, waiting for it; with windows to stay
    // under (the bar, the preview), directly below the lowest of them, as
    // override-redirect windows would else cover a managed bar.
    void BringToTop(const QList<Platform::NativeHandle>& stayBelow = {});
    // The moving edge displaced along the axis; returns the clamped shift.
    int ShiftSelection(ScrollAxis axis, int shift);
    int GetSelectionShift(ScrollAxis axis) const;
    void ResetSelection(ScrollAxis axis);
    // Moves the region's two ends inward; the caller keeps the sum below
    // the region's length.
    void CommitCrop(ScrollAxis axis, int leadingTrim, int trailingTrim);
    // +1: the far end of the axis moves; -1: the near end.
    int ShiftDirection() const { return m_shiftDirection.load(); }
    void SetShiftDirection(int direction) { m_shiftDirection = direction; }
    bool IsUnavailable() const { return m_windowsDestroyed.load() || m_disposeStarted.load() != 0; }
    void Dispose();

    // Runs action on the overlay thread; with wait, returns after it ran and
    // rethrows its error. Throws InvalidOperationError when the thread cannot
    // be reached and TimeoutError when the action has not run in time.
    void RunOnOverlayThread(std::function<void()> action, bool wait, int timeoutMs = InvokeTimeoutMs,
                            bool evenWhileClosing = false);

    QRect Region() const;
    QRect Monitor() const { return m_monitor; }
    std::array<QRect, 4> MaskRects() const;
    QRect FrameRect() const;
    bool IsShown() const { return m_windowsCreated.load(); }
    // The windows made: masks first, the frame last (overlay thread's view).
    QList<Platform::NativeHandle> WindowIds();
    Platform::NativeHandle FrameWindowId();
    // Redraws the overlay thread applied, and the shift of the last.
    int AppliedRedraws() const { return m_appliedRedraws.load(); }
    int LastAppliedShift() const { return m_lastAppliedShift.load(); }
    FrameStyle AppliedFrameStyle() const { return m_appliedStyle.load(); }
    const QByteArray& MaskClassName() const { return m_maskClassName; }
    const QByteArray& FrameClassName() const { return m_frameClassName; }

    // The geometry, free of windows.
    static QRect NormalizeRegion(const QRect& region);
    static QRect ChooseMonitor(const QRect& region, const QList<QRect>& monitors, const QRect& virtualScreen);
    static std::array<QRect, 4> ComputeMaskRects(const QRect& monitor, const QRect& region);
    struct ShiftBounds
    {
        int Lower = 0;
        int Upper = 0;
    };
    static ShiftBounds ComputeShiftBounds(ScrollAxis axis, int direction, const QRect& region, const QRect& monitor);
    static int ClampShift(ScrollAxis axis, int direction, const QRect& region, const QRect& monitor, int shift);
    static QRect ShiftedFrame(const QRect& frame, ScrollAxis axis, int direction, int shift);
    static QRegion BuildFrameRegion(const QSize& size, FrameStyle style, int thickness = FrameThickness);

private:
    enum class Message
    {
        Invoke,
        Redraw,
        Quit
    };
    struct Windows;

    void PumpThreadMain();
    bool PostToThread(Message message);
    void DrainQueue();
    void RequestRedraw();
    void ApplySelectionShift();
    void CreateWindows();
    void MoveWindowsTogether(const QRect& frame, FrameStyle style);
    void ApplyFrameRegion(const QSize& size, FrameStyle style);
    void RecordFrameRegion(const QSize& size, FrameStyle style);
    static void WarnMaskFailed(const QString& error);
    void RaiseWindows(const QList<Platform::NativeHandle>& stayBelow = {});
    void DestroyWindows();
    bool OnOverlayThread() const;

    QByteArray m_maskClassName;
    QByteArray m_frameClassName;

    // Geometry, written by the callers, read at the next redraw.
    mutable std::mutex m_geometryLock;
    QRect m_region;
    QRect m_monitor;
    std::array<QRect, 4> m_masks;
    QRect m_frame;
    std::atomic<int> m_shift{0};
    std::atomic<ScrollAxis> m_axis;
    std::atomic<int> m_shiftDirection{1};

    std::mutex m_readyLock;
    std::condition_variable m_readyChanged;
    bool m_ready = false;

    std::mutex m_queueLock;
    std::deque<std::function<void()>> m_actions;
    std::deque<Message> m_messages;
    bool m_pumpAlive = false;
    bool m_quitRequested = false;
    int m_wakeUp = -1;

    std::atomic<int> m_redrawPending{0};
    std::atomic<int> m_disposeStarted{0};
    std::atomic<bool> m_windowsDestroyed{false};
    std::atomic<bool> m_windowsCreated{false};
    std::atomic<int> m_appliedRedraws{0};
    std::atomic<int> m_lastAppliedShift{0};
    std::atomic<FrameStyle> m_appliedStyle{FrameStyle::Dashed};

    // Overlay thread only.
    std::unique_ptr<Windows> m_windows;

    std::thread::id m_threadId;
    std::atomic<bool> m_threadIdKnown{false};
    std::promise<void> m_finished;
    std::future<void> m_finishedFuture;
    std::thread m_thread;
};

} // namespace Ostrane::LongScroll
