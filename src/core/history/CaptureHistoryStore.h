#pragma once

#include "core/history/CaptureHistorySource.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace Ostrane::Core {

class AppSettings;

// The capture history: images recorded with their thumbnails and index.
class CaptureHistoryStore final : public QObject
{
    Q_OBJECT

public:
    static CaptureHistoryStore& Instance();

    // The new item's id, or none when nothing was recorded. The history
    // has no storage in this build, so it records nothing (as with
    // collection off) and says so once in the log.
    static std::optional<QString> TryRecord(const QImage& bitmap, CaptureHistorySource source,
                                            const std::optional<QString>& path = std::nullopt,
                                            const AppSettings* settings = nullptr,
                                            const std::optional<QString>& text = std::nullopt);
    // Stores the picture without annotations of an item; nothing without storage.
    static void SaveCleanImage(const QString& itemId, const QImage& bitmap);
    // Takes an existing image file in as an item; nothing without storage.
    static void TryImportFile(const QString& path, CaptureHistorySource source, const AppSettings* settings);

signals:
    // Raised on the writer's worker thread after an item was recorded.
    void ItemRecorded(const QString& itemId);

private:
    CaptureHistoryStore() = default;
};

} // namespace Ostrane::Core
