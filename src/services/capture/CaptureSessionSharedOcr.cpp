#include "services/capture/CaptureSession.h"

#include <QMutex>
#include <QMutexLocker>

namespace Ostrane::Services {

namespace {

QMutex& EngineLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<Core::Capture::OcrLineRecognizer>& Engine()
{
    static std::shared_ptr<Core::Capture::OcrLineRecognizer> engine;
    return engine;
}

} // namespace

std::shared_ptr<Core::Capture::OcrLineRecognizer> CaptureSession::GetSharedOcrService()
{
    QMutexLocker locker(&EngineLock());
    return Engine();
}

void CaptureSession::SetSharedOcrService(std::shared_ptr<Core::Capture::OcrLineRecognizer> engine)
{
    QMutexLocker locker(&EngineLock());
    Engine() = std::move(engine);
}

} // namespace Ostrane::Services
