#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>

namespace Ostrane::Services {

// What the recording overlay tells the flow; each handler may be empty.
struct RecordOverlayEvents
{
    std::function<void()> CountdownFinished;
    std::function<void()> CountdownCancelRequested;
    std::function<void()> PauseToggleRequested;
    std::function<void()> CompleteRequested;
    std::function<void()> RestartRequested;
    std::function<void(bool keycapOn, bool rippleOn)> FxChanged;
    std::function<void()> AnnotationModeChanged;
    std::function<void(bool typing)> AnnotationTypingChanged;
};

// The recording overlay and its control bar as the flow drives them. UI
// thread only; every call does nothing once the overlay has closed.
class IRecordOverlay
{
public:
    virtual ~IRecordOverlay() = default;

    virtual void Setup(const QRect& region, const QRect& virtualScreen, double scale) = 0;
    virtual void Wire(RecordOverlayEvents events) = 0;
    virtual void Show() = 0;
    virtual void StartCountdown(int seconds) = 0;
    virtual void RequestCountdownCancel() = 0;
    virtual void EnsureControlBarCreated() = 0;
    virtual void EnterRecording(bool showBadge, bool keycapOn, bool rippleOn) = 0;
    virtual void SetElapsed(std::chrono::milliseconds elapsed) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void NotifyDegrade(const QString& text) = 0;
    virtual void PrepareForRestart() = 0;
    virtual void ClearKeyEffects() = 0;
    virtual void ClearMouseEffects() = 0;
    virtual void ShowKeycap(const QString& text) = 0;
    // Screen pixels; button 0 left, 1 right, 2 middle; up: the wheel turned
    // away from the user.
    virtual void TriggerMouseDown(const QPoint& screen, int button) = 0;
    virtual void TriggerMouseUp(const QPoint& screen, int button) = 0;
    virtual void TriggerMouseMove(const QPoint& screen) = 0;
    virtual void TriggerMouseWheel(const QPoint& screen, bool up) = 0;
    // Leaves the active annotation tool.
    virtual void LeaveAnnotationTool() = 0;
    // The control bar shows that the recording is being finished.
    virtual void SetFinishing() = 0;
    virtual void CloseOverlay() = 0;

    virtual int ActiveMode() const = 0;
    virtual QRect Selection() const = 0;
    virtual bool IsClosed() const = 0;
};

} // namespace Ostrane::Services
