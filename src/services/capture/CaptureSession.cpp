#include "services/capture/CaptureSession.h"

#include "core/capture/BitmapConversion.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/ScreenCapturer.h"
#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSessionHost.h"

#include <stdexcept>

namespace Ostrane::Services {

using Core::AppLogger;

CaptureSession::CaptureSession(std::shared_ptr<const Core::AppSettings> settings,
                               std::unique_ptr<Core::Capture::ScreenCapturer> capturer, TextWriter textWriter,
                               CaptureSessionHost& host)
    : m_settings(std::move(settings))
    , m_capturer(std::move(capturer))
    , m_textWriter(std::move(textWriter))
    , m_host(host)
{
    if (!m_settings)
        throw std::invalid_argument("settings");
    if (!m_capturer)
        m_capturer = std::make_unique<Core::Capture::ScreenCapturer>();
}

CaptureSession::~CaptureSession() = default;

QCoro::Task<std::optional<CaptureSessionResult>> CaptureSession::RunAsync()
{
    co_await m_host.StopCapturePipelineWarmup();
    if (m_host.IsRecordingRunning()) {
        m_host.ShowTopToast(RecordingRunsToast);
        co_return std::nullopt;
    }

    m_overlay = m_host.TakePreparedCaptureWindow();
    if (!m_overlay)
        m_overlay = m_host.CreateCaptureWindow();

    Core::Capture::CapturedFrame frame = m_capturer->CaptureVirtualScreen();
    const QRect screenRect = frame.VirtualRect();
    QImage image = Core::Capture::BitmapConversion::ToAvaloniaCaptureBitmap(frame);
    frame.Dispose();

    const bool accepted = co_await m_overlay->InteractAsync(image);
    m_overlay.reset();
    if (accepted && m_imageHandler) {
        m_imageHandler(image, screenRect);
        m_handedOver = true;
    }
    co_return std::nullopt;
}

bool CaptureSession::TryEvictIdleOcr(std::chrono::seconds idleSpan)
{
    // No session has made the engine yet, so there is nothing to release.
    if (AppLogger::IsVerbose())
        AppLogger::Debug(QStringLiteral("CaptureSession.TryEvictIdleOcr: 无共享 OCR 引擎，空闲阈值=") +
                         QString::number(idleSpan.count()) + QStringLiteral("s"));
    return false;
}

void CaptureSession::ShutdownSharedOcr()
{
    AppLogger::Debug(QStringLiteral("CaptureSession.ShutdownSharedOcr: 无共享 OCR 引擎需要释放"));
}

} // namespace Ostrane::Services
