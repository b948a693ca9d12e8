#include "core/capture/PaddleOcrService.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core::Capture {

void PaddleOcrService::KillStaleOcrProcesses()
{
    AppLogger::Debug(QStringLiteral("PaddleOcrService.KillStaleOcrProcesses: 无旧版 OCR 进程"));
}

} // namespace Ostrane::Core::Capture
