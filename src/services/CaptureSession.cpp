#include "services/CaptureSession.h"

#include "core/logging/AppLogger.h"

namespace Ostrane::Services {

bool CaptureSession::TryEvictIdleOcr(std::chrono::seconds idleSpan)
{
    // No session has made the engine yet, so there is nothing to release.
    if (Core::AppLogger::IsVerbose())
        Core::AppLogger::Debug(QStringLiteral("CaptureSession.TryEvictIdleOcr: 无共享 OCR 引擎，空闲阈值=") +
                               QString::number(idleSpan.count()) + QStringLiteral("s"));
    return false;
}

void CaptureSession::ShutdownSharedOcr()
{
    Core::AppLogger::Debug(QStringLiteral("CaptureSession.ShutdownSharedOcr: 无共享 OCR 引擎需要释放"));
}

} // namespace Ostrane::Services
