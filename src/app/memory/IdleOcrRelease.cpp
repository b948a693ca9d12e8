#include "app/memory/IdleOcrRelease.h"

#include "services/capture/CaptureSession.h"

namespace Ostrane::App {

IdleOcrRelease::IdleOcrRelease(Probe anyStickerOpen, Probe captureRunning, std::function<void()> released,
                               std::chrono::seconds grace, QObject* parent)
    : QObject(parent)
    , m_anyStickerOpen(std::move(anyStickerOpen))
    , m_captureRunning(std::move(captureRunning))
    , m_released(std::move(released))
    , m_grace(grace)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(grace);
    connect(m_timer, &QTimer::timeout, this, &IdleOcrRelease::ReleaseWhenQuiet);
}

void IdleOcrRelease::Arm()
{
    if (!m_anyStickerOpen())
        m_timer->start();
}

void IdleOcrRelease::ReleaseWhenQuiet()
{
    // The capture's end arms it again through its recognition or stickers.
    if (m_anyStickerOpen() || m_captureRunning())
        return;
    if (Services::CaptureSession::TryEvictIdleOcr(m_grace, m_released,
                                                  QStringLiteral("OCR 引擎闲置，ONNX 会话已释放（下次使用时重建）")))
        return;
    // Asked for during the grace: released once it has been quiet that long.
    if (Services::CaptureSession::LastOcrRequestUtc().isValid())
        m_timer->start();
}

} // namespace Ostrane::App
