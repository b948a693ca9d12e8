#pragma once

#include "services/sticker/StickerArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Ostrane::Core {
class JsonTree;
class OrderedJsonWriter;
} // namespace Ostrane::Core

namespace Ostrane::Services {

// One archive file per sticker under history/贴图存档/<history id>.json and
// the session file history/active_stickers_session.json listing the stickers
// open at the last exit. Every file is replaced whole, so a crash leaves it
// old or new. No operation throws; failures are logged.
class StickerArchiveStore
{
public:
    StickerArchiveStore() = delete;

    // One snapshot per open sticker, in window-list order; each records its
    // sticker in the history first. A snapshot may throw or give none.
    using SnapshotList = QList<std::function<std::optional<StickerArchive>()>>;
    // Registered by the sticker registry; none: no sticker is open.
    static void SetOpenStickerSource(std::function<SnapshotList()> source);
    // Registered by the shell; while it says true no session file is touched.
    static void SetExitingProbe(std::function<bool()> probe);
    // The coalescing clock (ms) and the timer that wakes the store; tests
    // inject their own. Arm(delay) asks for OnSessionSyncTimer after delay ms.
    static void SetSessionSyncClock(std::function<qint64()> nowMs, std::function<void(qint64)> arm);
    static constexpr qint64 SessionSyncDelayMs = 500;

    static QString ArchiveDirectory();
    static QString SessionPath();
    // Empty for an id that is not a single safe file-name component.
    static QString PathOf(const QString& historyId);
    static bool IsValidId(const QString& historyId);

    static void TryWrite(const std::optional<StickerArchive>& archive);
    static std::optional<StickerArchive> TryRead(const QString& historyId);
    static QList<StickerArchive> LoadAll();
    static void TryDelete(const QString& historyId);

    // UI thread; exit paths call it after setting the exiting flag.
    static void SaveActiveSession();
    static QList<StickerArchive> LoadActiveSession();
    static void ClearActiveSession();
    // Any thread: one SaveActiveSession 500 ms after the last request.
    static void RequestSessionSync();
    static void OnSessionSyncTimer();

    // The JSON form of one archive.
    static void WriteArchive(Core::OrderedJsonWriter& writer, const StickerArchive& archive);
    static QByteArray Serialize(const StickerArchive& archive);
    // None when the element is no object or its version is not 1. Throws
    // for the values no archive can hold (a date beyond the calendar).
    static std::optional<StickerArchive> ReadArchive(const Core::JsonTree& element, const QString& fallbackId);

private:
    static bool IsExiting();
    // A file that could not be parsed is kept beside it before it is replaced.
    static void KeepAside(const QString& path);
};

} // namespace Ostrane::Services
