#pragma once

#include "services/capture/CaptureOverlay.h"

#include <QCoroTask>
#include <QString>

namespace Ostrane::Services {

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
    virtual void ShowTopToast(const QString& text) = 0;
};

} // namespace Ostrane::Services
