#pragma once

#include "core/recording/RecordFlowOutcome.h"
#include "core/recording/RecordingOptions.h"
#include "core/recording/RecordingSessionFactory.h"
#include "platform/gestures/MouseHookEvent.h"
#include "services/recording/IRecordOverlay.h"

#include <QCoroTask>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace Ostrane::Services {

// What the preview sticker is set up with once a recording completed.
struct RecordPreviewRequest
{
    QString MasterPath;
    QString SessionDir;
    QRect Rect; // physical pixels
    QString PresetId;
    double DurationSec = 0;
    double DpiScale = 1.0;
    QSize MasterSize;
    bool WindowsEngine = false;
};

// The windows, tray and engines the flow reaches; set once by the
// application, replaced by tests.
struct RecordFlowHost
{
    using Action = std::function<void()>;

    std::function<std::shared_ptr<IRecordOverlay>()> CreateOverlay;
    // Shows the preview sticker and turns the overlay into its mask; onClosed
    // runs when the sticker closes. Throws when the sticker cannot be shown.
    std::function<void(const RecordPreviewRequest& request, std::shared_ptr<IRecordOverlay> overlay, Action onClosed)>
        ShowPreview;
    std::function<void(const QString& text)> ShowToast;
    std::function<void(bool recording)> NotifyRecordState;
    std::function<QRect()> VirtualScreen;
    // Runs the action on the UI thread after the delay.
    std::function<void(int delayMs, Action action)> Schedule;
    Core::RecordingSessionFactory::Engines Engines = Core::RecordingSessionFactory::RealEngines();
};

// Runs one screen recording at a time, from the handed-over region through
// the countdown, the engine session and its overlay, to the preview sticker
// or an abandoned or failed end. Process-wide; UI thread except IsRunning,
// RequestComplete and WaitFinishAsync.
class RecordFlow
{
public:
    RecordFlow() = delete;

    using Callback = std::function<void()>;
    using FailCallback = std::function<void(const QString& message)>;

    static constexpr int StartDelayMs = 60;
    static constexpr quint32 StopHotkeyId = 0x9101;
    static constexpr quint32 PauseHotkeyId = 0x9102;
    static constexpr quint32 RestartHotkeyId = 0x9103;

    static void SetHost(RecordFlowHost host);

    // Starts a flow for options.Region; ignored while a flow is active.
    static void Begin(const Core::RecordingOptions& options, double scale, Callback onStarted, Callback onCancelled,
                      FailCallback onFailOut);

    // Set while a flow runs.
    static bool IsRunning();

    // Posts the running flow's stop-and-complete step (or the countdown's
    // cancel); nothing without one.
    static void RequestComplete();

    // The current or last flow's outcome; Failed at once when none has begun.
    static QCoro::Task<Core::RecordFlowOutcome> WaitFinishAsync();

    // Remembers the key-cap and ripple switches as the last used choice;
    // saves only when either differs from what is stored. A failed save is
    // logged.
    static void RememberFxChoice(bool keycapOn, bool rippleOn);

    // The keyboard watch's step for one key going down or up (virtual-key
    // code); UI thread.
    static void OnKeyEvent(quint32 virtualKey, bool down);

    // The mouse watch's step for one event (screen pixels); UI thread.
    static void OnMouseEvent(const Platform::MouseHookEvent& event);
    // Inside the region while an annotation tool is active (right and bottom
    // edges exclusive).
    static bool IsPointOnAnnotationBoard(const QPoint& screen);

    // The key-cap text for a key going down, with the modifiers held.
    static QString BuildKeyDisplayText(quint32 virtualKey);
    static QString GetKeyName(quint32 virtualKey);

    // For tests: whether the recording-time hotkeys are registered.
    static int RegisteredHotkeyCount();

private:
    static void EnsureFfmpegGuidance();
    static void RunCountdownOrStart();
    static void StartSession();
    static void CancelBeforeStart();
    static void TogglePause();
    static void StopForComplete();
    static void RestartRecording();
    static void FailOut(const QString& message);
    static void OnDegraded(int reason, const QString& detail);
    static void OnCompleted(const QString& masterPath, double durationSec);
    static void OnFailed(const QString& message);
    static void ShowPreviewSticker(const RecordPreviewRequest& request);
    static void CloseOverlay();
    static void TeardownInfra();
    static void StartSessionWatch();
    static void StopSessionWatch();
    static void RegisterPauseStopHotkeys();
    static void UnregisterPauseStopHotkeys();
    static void InstallKeyboardHook();
    static void InstallMouseHook();
    static void UninstallMouseHook();
    static void SetFxState(bool keycapOn, bool rippleOn);
    static void SyncAnnotationBoardRect();
};

// The duration as [-][d.]hh:mm:ss[.fffffff].
QString FormatRecordDuration(double seconds);

} // namespace Ostrane::Services
