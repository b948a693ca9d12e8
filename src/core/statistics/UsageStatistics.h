#pragma once

#include <QDate>
#include <QString>

namespace Ostrane::Core {

// The usage counters of the overview page: all-time totals and one bucket
// per day. UI thread only.
class UsageStatistics
{
public:
    UsageStatistics() = delete;

    // One sticker opened.
    static void RecordSticker();
    // One screenshot taken.
    static void RecordScreenshot();

    static qint64 StickerTotal();
    static qint64 ScreenshotTotal();
    static qint64 StickersOn(const QDate& day);
    static qint64 ScreenshotsOn(const QDate& day);

    // Writes unsaved counters to their file at once. The counters live in
    // memory until the statistics file is kept, so nothing is written yet.
    static void Flush();
};

} // namespace Ostrane::Core
