#pragma once

#include "core/capture/ocr/OcrLineRegion.h"
#include "core/history/CaptureHistoryItem.h"
#include "core/history/CaptureHistorySource.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

class AppSettings;

// The capture history in history/ of the settings folder: each record's
// image, thumbnail, clean copy, text and line boxes, listed in index.ini and
// kept within the user's limits. Every file reaches the disk whole (written
// beside it, then renamed), so a crash leaves each file old or new. No
// operation throws: failures are logged and give none, false or nothing.
// Records are immutable values; a change replaces the record.
class CaptureHistoryStore final : public QObject
{
    Q_OBJECT

public:
    static CaptureHistoryStore& Instance();

    // "yyyyMMdd_HHmmss_fff_NNN" in local time, NNN counting 001 .. 999, 000.
    static QString NextId();

    // Copies the image at once and writes it on a pool task; the new id, or
    // none when the history is off, the image empty or settings missing.
    static std::optional<QString> TryRecord(const QImage& image, CaptureHistorySource source,
                                            const std::optional<QString>& sourcePath = std::nullopt,
                                            const AppSettings* settings = nullptr,
                                            const std::optional<QString>& text = std::nullopt);
    static void TryImportFile(const QString& path, CaptureHistorySource source, const AppSettings* settings);
    static bool TryUpdateImage(const QString& id, const QImage& image);
    static std::optional<QString> SaveCleanImage(const QString& id, const QImage& image);
    // SaveCleanImage on the writer thread, in order with the image updates:
    // the encoding stays off the caller's thread. False for an unsafe id or
    // an empty image; a failure of the write is logged there.
    static bool QueueCleanImage(const QString& id, const QImage& image);
    // A 32-bit ARGB copy with the file closed at once; null on failure.
    static QImage LoadBitmapDetached(const QString& path);

    static bool TrySetText(const QString& id, const QString& text);
    static bool TrySetOcrBoxes(const QString& id, const QList<Capture::OcrLineRegion>& lines);
    static std::optional<QList<Capture::OcrLineRegion>> TryGetOcrBoxes(const QString& id);

    // Newest first; records whose image is gone are dropped from the index.
    static QList<CaptureHistoryItemPtr> LoadAll();
    static int Count();
    static qint64 TotalBytes();
    static bool Delete(const QString& id);
    static void ClearAll();

    // Paths under the history folder.
    static QString HistoryDirectory();
    static QString SubdirOf(CaptureHistorySource source);
    static QString GetFullImagePath(const QString& id, CaptureHistorySource source);
    static QString GetThumbPath(const QString& id, CaptureHistorySource source);
    static QString GetOcrBoxPath(const QString& id);
    static std::optional<QString> ResolveCleanImagePath(const QString& id);
    static QStringList CandidatePaths(const QString& root, const QString& id, const QString& extension);
    static QStringList FullImageCandidates(const QString& id);
    static QStringList ThumbCandidates(const QString& id);
    static std::optional<QString> FirstExisting(const QStringList& paths);

    // The thumbnail of an image: longest side at most 320, on white.
    static QImage MakeThumbnail(const QImage& image);

    // Until the write tasks started so far have finished.
    static void WaitForPendingWrites();
    // Forgets the loaded index, so the next use reads the files again.
    static void ResetForTesting();

signals:
    // Raised on the thread that made the change, after the index was saved.
    void ItemRecorded(Ostrane::Core::CaptureHistoryItemPtr item);
    void ItemUpdated(Ostrane::Core::CaptureHistoryItemPtr item);

private:
    CaptureHistoryStore();
};

} // namespace Ostrane::Core
