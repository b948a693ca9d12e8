#include "core/statistics/UsageStatistics.h"

#include "base/logging/AppLogger.h"

#include <QHash>

namespace Ostrane::Core {
namespace {

struct Counter
{
    qint64 Total = 0;
    QHash<QDate, qint64> Days;

    void Add()
    {
        ++Total;
        ++Days[QDate::currentDate()];
    }
};

Counter& Stickers()
{
    static Counter counter;
    return counter;
}

Counter& Screenshots()
{
    static Counter counter;
    return counter;
}

Counter& Recognitions()
{
    static Counter counter;
    return counter;
}

Counter& Translations()
{
    static Counter counter;
    return counter;
}

Counter& AiChats()
{
    static Counter counter;
    return counter;
}

} // namespace

void UsageStatistics::RecordOcr()
{
    Recognitions().Add();
}

void UsageStatistics::RecordTranslate()
{
    Translations().Add();
}

void UsageStatistics::RecordAiChat()
{
    AiChats().Add();
}

qint64 UsageStatistics::AiChatTotal()
{
    return AiChats().Total;
}

qint64 UsageStatistics::AiChatsOn(const QDate& day)
{
    return AiChats().Days.value(day);
}

qint64 UsageStatistics::OcrTotal()
{
    return Recognitions().Total;
}

qint64 UsageStatistics::TranslateTotal()
{
    return Translations().Total;
}

void UsageStatistics::RecordSticker()
{
    Stickers().Add();
}

void UsageStatistics::RecordScreenshot()
{
    Screenshots().Add();
}

qint64 UsageStatistics::StickerTotal()
{
    return Stickers().Total;
}

qint64 UsageStatistics::ScreenshotTotal()
{
    return Screenshots().Total;
}

int UsageStatistics::ScreenshotCount()
{
    return int(Screenshots().Total);
}

qint64 UsageStatistics::StickersOn(const QDate& day)
{
    return Stickers().Days.value(day);
}

qint64 UsageStatistics::ScreenshotsOn(const QDate& day)
{
    return Screenshots().Days.value(day);
}

void UsageStatistics::Flush()
{
    AppLogger::Debug(QStringLiteral("UsageStatistics.Flush: 统计仅在内存中，无文件可写"));
}

} // namespace Ostrane::Core
