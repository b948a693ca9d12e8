#include "core/capture/CaptureAutoOcrService.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core::Capture {

void CaptureAutoOcrService::OnItemRecorded(const CaptureHistoryItemPtr& item)
{
    AppLogger::Debug(QStringLiteral("CaptureAutoOcrService.OnItemRecorded: 无识别引擎，跳过 ") +
                     (item ? item->Id() : QString()));
}

} // namespace Ostrane::Core::Capture
