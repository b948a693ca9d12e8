#include "core/history/CaptureHistoryStore.h"

#include "base/logging/AppLogger.h"

#include <atomic>

namespace Ostrane::Core {

CaptureHistoryStore& CaptureHistoryStore::Instance()
{
    static CaptureHistoryStore store;
    return store;
}

std::optional<QString> CaptureHistoryStore::TryRecord(const QImage& bitmap, CaptureHistorySource source,
                                                      const std::optional<QString>& text)
{
    Q_UNUSED(text);
    static std::atomic_bool told{false};
    if (!bitmap.isNull() && !told.exchange(true))
        AppLogger::Info(QStringLiteral("CaptureHistoryStore.TryRecord: 截图历史尚不可用，未记录（来源=") +
                        QString::number(static_cast<int>(source)) + QStringLiteral("）"));
    return std::nullopt;
}

} // namespace Ostrane::Core
