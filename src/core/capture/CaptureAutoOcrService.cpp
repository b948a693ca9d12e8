#include "core/capture/CaptureAutoOcrService.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core::Capture {

void CaptureAutoOcrService::OnItemRecorded(const QString& itemId)
{
    AppLogger::Debug(QStringLiteral("CaptureAutoOcrService.OnItemRecorded: 无识别引擎，跳过 ") + itemId);
}

} // namespace Ostrane::Core::Capture
