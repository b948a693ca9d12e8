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
    // One text recognition.
    static void RecordOcr();
    // One successful translation.
    static void RecordTranslate();
    // One AI answer that was not blank.
    static void RecordAiChat();

    static qint64 StickerTotal();
    static qint64 ScreenshotTotal();
    static qint64 OcrTotal();
    static qint64 TranslateTotal();
    static qint64 AiChatTotal();
    static qint64 AiChatsOn(const QDate& day);
    static qint64 StickersOn(const QDate& day);
    static qint64 ScreenshotsOn(const QDate& day);
    // Screenshots counted since the program started.
    static int ScreenshotCount();

    // Writes unsaved counters to their file at once. The counters have no
    // file in this build: they live in memory only, so nothing is written.
    static void Flush();
};

} // namespace Ostrane::Core
