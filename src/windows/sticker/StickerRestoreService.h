#pragma once

#include "services/sticker/StickerArchive.h"

#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>

namespace Ostrane::Windows {

// Reopens stickers from their archives and history images: at start-up the
// stickers open at the last exit, on request the newest closed one. Keeps
// no state. UI thread only.
class StickerRestoreService
{
public:
    StickerRestoreService() = delete;

    using CreatedById = QHash<QString, QDateTime>;

    // Reads and clears the session file first, so a session that fails is
    // not retried. The number of stickers reopened.
    static int RestoreActiveSession();
    // The newest archive (by close time, or by capture time with the
    // setting "Created") of a sticker not open now; archives whose history
    // image is gone are deleted on the way.
    static void RestoreLast();
    // Creates, shows and focuses one image sticker and posts the replay.
    static bool TryRestore(const Services::StickerArchive& archive, const QString& imagePath, bool countsAsUse);

    static QDateTime SortKey(const Services::StickerArchive& archive, const CreatedById* createdById);
    static CreatedById BuildCreatedById();
    static void NothingToRestore();

    // Limits archived sizes and offsets to what a sticker of that picture
    // can have; true when anything was changed.
    static bool ClampArchivedGeometry(Services::StickerArchive& archive, QSize sourceSize, double s);
    static constexpr int MaxWindowPx = 16000;
    static constexpr int MaxPositionPx = 1000000;
    static constexpr double MaxDisplayScale = 4.0;
};

} // namespace Ostrane::Windows
