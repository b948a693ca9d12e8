#pragma once

#include "core/capture/ScreenCapturer.h"
#include "services/capture/CaptureOverlay.h"
#include "services/capture/CaptureSessionResult.h"

#include <QCoroTask>
#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Services {

class CaptureSessionHost;

// One capture from grab to completion, on the UI thread. So far it grabs the
// virtual screen, shows it on the overlay and ends when the user does: Escape
// cancels, Enter gives the whole screen to the image handler when one is set.
// The shared text-recognition engine is kept for the whole process.
class CaptureSession
{
public:
    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;
    using ImageHandler = std::function<void(const QImage& image, const QRect& screenRect)>;
    using TextWriter = std::function<void(const QString& text)>;

    static inline const QString RecordingRunsToast = QStringLiteral("录屏进行中，请先结束录制");

    // A null settings object throws std::invalid_argument("settings"); with
    // no capturer the default screen capturer is made.
    CaptureSession(std::shared_ptr<const Core::AppSettings> settings,
                   std::unique_ptr<Core::Capture::ScreenCapturer> capturer, TextWriter textWriter,
                   CaptureSessionHost& host);
    virtual ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void SetMode(std::optional<QString> mode) { m_mode = std::move(mode); }
    void SetGesture(Gesture gesture) { m_gesture = std::move(gesture); }
    void SetImageHandler(ImageHandler handler) { m_imageHandler = std::move(handler); }
    const std::optional<QString>& Mode() const { return m_mode; }
    const Gesture& TriggerGesture() const { return m_gesture; }
    const std::shared_ptr<const Core::AppSettings>& Settings() const { return m_settings; }

    // None when cancelled, refused, or when the content went to the image
    // handler (then HandedOver() is true). Throws when the grab fails.
    virtual QCoro::Task<std::optional<CaptureSessionResult>> RunAsync();
    virtual bool HandedOver() const { return m_handedOver; }
    // The overlay of a running session, else null.
    CaptureOverlay* Overlay() const { return m_overlay.get(); }

    // Releases the shared engine when nobody asked for it during idleSpan;
    // true when it released one. No engine exists before recognition runs.
    static bool TryEvictIdleOcr(std::chrono::seconds idleSpan);

    // Disposes the shared engine at program exit; nothing when none exists.
    static void ShutdownSharedOcr();

protected:
    CaptureSessionHost& Host() const { return m_host; }

private:
    std::shared_ptr<const Core::AppSettings> m_settings;
    std::unique_ptr<Core::Capture::ScreenCapturer> m_capturer;
    TextWriter m_textWriter;
    CaptureSessionHost& m_host;
    std::optional<QString> m_mode;
    Gesture m_gesture;
    ImageHandler m_imageHandler;
    CaptureOverlayPtr m_overlay;
    bool m_handedOver = false;
};

} // namespace Ostrane::Services
