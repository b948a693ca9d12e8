#pragma once

#include "services/capture/CaptureOverlay.h"

#include <QCoroTask>
#include <QString>

namespace Ostrane::LongScroll {
class LongScrollControlWindowFactory;
}

namespace Ostrane::Services {

class StickerPinner;

// What a capture session asks of the shell that started it. UI thread only.
class CaptureSessionHost
{
public:
    virtual ~CaptureSessionHost() = default;

    // Cancels the start-up warm-up; the returned task ends when its grab has.
    virtual QCoro::Task<void> StopCapturePipelineWarmup() = 0;
    // The window the warm-up built, at most once; null afterwards.
    virtual CaptureOverlayPtr TakePreparedCaptureWindow() = 0;
    virtual CaptureOverlayPtr CreateCaptureWindow() = 0;
    virtual bool IsRecordingRunning() const = 0;
    // A toast at the top of the primary screen that closes by itself.
    virtual void ShowTopToast(const QString& text) = 0;
    // A toast centred over the overlay when it is visible, else on the screen.
    virtual void ShowToast(const QString& text, CaptureOverlay* owner) = 0;
    // The pending top toast would be grabbed with the screen.
    virtual void ClosePendingTopToast() = 0;
    virtual StickerPinner& Stickers() = 0;
    // Makes the bar of a long-scroll run; none refuses the run.
    virtual LongScroll::LongScrollControlWindowFactory* LongScrollWindows() { return nullptr; }
    // The shell has suspended its global hotkeys.
    virtual bool HotkeysSuspended() const { return false; }
};

} // namespace Ostrane::Services
