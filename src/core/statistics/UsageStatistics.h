#pragma once

#include "core/statistics/UsageCountSlots.h"
#include "core/statistics/UsageDayBucket.h"
#include "core/statistics/UsageStatisticsClock.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Ostrane::Core {

// How often five features were used on this machine: all-time counters and
// one bucket per day for the last 90 days, kept in stats.ini in the settings
// folder. Counting only touches memory; the file is written 1500 ms after the
// last count of a burst and by Flush at exit. Any thread may call any of it.
class UsageStatistics
{
public:
    static constexpr int RetentionDays = 90;
    static constexpr std::chrono::milliseconds FlushDelay{1500};

    UsageStatistics() = delete;

    // One use each; never fail toward the caller.
    static void RecordScreenshot();
    static void RecordAiChat();
    static void RecordOcr();
    static void RecordTranslate();
    static void RecordSticker();

    // The five all-time counters summed.
    static qint64 TotalCount();
    // n days (clamped to 1..90) oldest first, ending today, or starting at
    // the first day with data when that lies inside the window.
    static QList<UsageDayBucket> GetRecentDays(int n);
    // Forgets every count and rewrites the file at once. Throws
    // std::runtime_error when the file could not be written; memory stays
    // cleared and a later Flush tries again.
    static void ClearAll();
    // Writes unsaved counts at once, on the calling thread.
    static void Flush();

    // The all-time counter of one feature.
    static qint64 ScreenshotTotal();
    static qint64 AiChatTotal();
    static qint64 OcrTotal();
    static qint64 TranslateTotal();
    static qint64 StickerTotal();
    static int ScreenshotCount();

    static QString FilePath();
    // Times this process wrote the file.
    static quint64 FileWrites();

    // A clock of the test's own; null restores the system clock.
    static void SetClockForTesting(std::shared_ptr<UsageStatisticsClock> clock);
    // Returns once the write-behind worker has looked at the clock's current
    // time and any write it started then has finished.
    static void SettleForTesting();
    // Forgets everything in memory, so the next use reads the file again.
    static void ResetForTesting();

private:
    static void Record(int series) noexcept;
    static void EnsureLoaded();
    static void ParseDayBucketNoLock(const QString& key, const QString& value, const QDate& today);
    // A count that missed the lock-free path: not placed on its day.
    static void BumpTodayNoLock(int series, const QDate& today, const UsageCountSlots::Landing& landing);
    static bool GetEarliestDataDateNoLock(QDate& earliest);
    static void MarkDirty(UsageStatisticsLock& held);
    static void OnFlushTimer();
    // False, with the reason in failure, when the file could not be written.
    static bool SaveNow(QString* failure = nullptr);
    static qint64 CounterTotal(int series);
    static void RunFlushWorker();
};

} // namespace Ostrane::Core
