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
                                                      const std::optional<QString>& path, const AppSettings* settings,
                                                      const std::optional<QString>& text)
{
    Q_UNUSED(path);
    Q_UNUSED(settings);
    Q_UNUSED(text);
    static std::atomic_bool told{false};
    if (!bitmap.isNull() && !told.exchange(true))
        AppLogger::Info(QStringLiteral("CaptureHistoryStore.TryRecord: 截图历史尚不可用，未记录（来源=") +
                        QString::number(static_cast<int>(source)) + QStringLiteral("）"));
    return std::nullopt;
}

void CaptureHistoryStore::SaveCleanImage(const QString& itemId, const QImage& bitmap)
{
    Q_UNUSED(itemId);
    Q_UNUSED(bitmap);
}

void CaptureHistoryStore::TryImportFile(const QString& path, CaptureHistorySource source, const AppSettings* settings)
{
    Q_UNUSED(settings);
    AppLogger::Debug(QStringLiteral("CaptureHistoryStore.TryImportFile: 截图历史尚不可用，未导入 ") + path +
                     QStringLiteral("（来源=") + QString::number(static_cast<int>(source)) + QStringLiteral("）"));
}

} // namespace Ostrane::Core
