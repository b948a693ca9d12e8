#include "core/statistics/UsageStatistics.h"
#include "base/util/ExceptionText.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageCountSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Ostrane::Core {
namespace {

using Counts = std::array<qint64, UsageDayBucket::SeriesCount>;
using TimePoint = UsageStatisticsClock::TimePoint;

constexpr std::array<QLatin1StringView, UsageDayBucket::SeriesCount> CounterKeys = {
    QLatin1StringView("ScreenshotCount"), QLatin1StringView("AiChatCount"), QLatin1StringView("OcrCount"),
    QLatin1StringView("TranslateCount"), QLatin1StringView("StickerCount")};

constexpr int ScreenshotSeries = 0;
constexpr int AiChatSeries = 1;
constexpr int OcrSeries = 2;
constexpr int TranslateSeries = 3;
constexpr int StickerSeries = 4;

void Add(qint64& value, qint64 amount)
{
    value = amount > std::numeric_limits<qint64>::max() - value ? std::numeric_limits<qint64>::max() : value + amount;
}

struct State
{
    // Read by every count, written rarely.
    alignas(64) std::atomic<bool> Loaded{false};
    // The write-behind worker is waiting for the last count's deadline.
    std::atomic<bool> Armed{false};
    std::atomic<UsageStatisticsClock*> Clock{&SystemClock};

    // The counting day's counts; readers, saves and day changes take them in.
    UsageCountSlots Slots;
    // The steady time of the latest count.
    alignas(64) std::atomic<TimePoint::rep> LastCount{TimePoint::min().time_since_epoch().count()};

    alignas(64) std::mutex Lock;
    bool Dirty = false;
    Counts Totals{};
    // Julian day to that day's counts; ordered, so the file's day lines are too.
    std::map<qint64, Counts> Days;
    quint64 SnapshotGeneration = 0;
    // Wakes the write-behind worker: armed, stopping, or the clock moved.
    std::condition_variable Wake;
    // Tells tests that the worker looked at the clock or finished a write.
    std::condition_variable Idle;
    bool Busy = false;
    bool Stop = false;
    TimePoint CheckedAt = TimePoint::min();

    SystemUsageStatisticsClock SystemClock;
    std::vector<std::shared_ptr<UsageStatisticsClock>> TestClocks;

    // Serialises the writes; never taken before Lock.
    std::mutex WriteLock;
    quint64 WrittenGeneration = 0;
    std::atomic<bool> MoveAsidePending{false};
    std::atomic<quint64> Writes{0};

    std::thread Worker;

    ~State()
    {
        {
            const std::lock_guard<std::mutex> guard(Lock);
            Stop = true;
        }
        Wake.notify_all();
        if (Worker.joinable())
            Worker.join();
    }

    void AddTakenNoLock(const UsageCountSlots::Taken& taken)
    {
        if (std::all_of(taken.Added.cbegin(), taken.Added.cend(), [](qint64 count) { return count == 0; }))
            return;
        for (int i = 0; i < UsageDayBucket::SeriesCount; ++i)
            Add(Totals[i], taken.Added[i]);
        if (taken.Day != UsageCountSlots::NoDay) {
            Counts& day = Days[taken.Day];
            for (int i = 0; i < UsageDayBucket::SeriesCount; ++i)
                Add(day[i], taken.Added[i]);
        }
        Dirty = true;
    }

    void TakeCountsNoLock() { AddTakenNoLock(Slots.Take()); }

    // A count already in the totals moves from one day's bucket to another.
    void MoveCountNoLock(int series, qint64 from, qint64 to)
    {
        if (from == to)
            return;
        const auto found = Days.find(from);
        if (found != Days.end() && found->second[series] > 0) {
            --found->second[series];
            if (std::all_of(found->second.cbegin(), found->second.cend(), [](qint64 count) { return count == 0; }))
                Days.erase(found);
        }
        Add(Days[to][series], 1);
        Dirty = true;
    }

    void StampLastCount(TimePoint now)
    {
        const TimePoint::rep stamp = now.time_since_epoch().count();
        TimePoint::rep seen = LastCount.load();
        while (seen < stamp && !LastCount.compare_exchange_weak(seen, stamp)) {
        }
    }

    TimePoint LastCountTime() const { return TimePoint(TimePoint::duration(LastCount.load())); }
};

State& S()
{
    static State state;
    return state;
}

UsageStatisticsClock& CurrentClock()
{
    return *S().Clock.load(std::memory_order_acquire);
}

qint64 SaturatingSum(const Counts& counts)
{
    qint64 sum = 0;
    for (const qint64 count : counts)
        sum = count > std::numeric_limits<qint64>::max() - sum ? std::numeric_limits<qint64>::max() : sum + count;
    return sum;
}

// A signed decimal in invariant digits: an optional sign, then ASCII digits
// only, within 64 bits.
bool TryParseInt64(QStringView text, qint64& result)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;
    // Accumulated as a negative number, whose range is the wider one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c.unicode() - u'0';
        if (value < (lowest + digit) / 10)
            return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return false;
        value = -value;
    }
    result = value;
    return true;
}

QString DayKey(qint64 julianDay)
{
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

// The day of an exact "yyyyMMdd" text, or an invalid date.
QDate ParseDayKey(QStringView text)
{
    if (text.size() != 8)
        return {};
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return {};
    }
    return QDate(text.first(4).toInt(), text.sliced(4, 2).toInt(), text.sliced(6, 2).toInt());
}

void EnsureDirectory(const QString& directory)
{
    if (QFileInfo(directory).isDir())
        return;
    const QByteArray native = QFile::encodeName(directory);
    // The folder also holds the settings with their secrets: owner-only.
    if (!QDir().mkpath(QFileInfo(directory).absolutePath()) ||
        (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST))
        throw std::runtime_error(QString(QStringLiteral("无法创建文件夹：") + directory).toStdString());
}

// A file that could not be read is kept under a second name before the
// first save replaces it.
void MoveUnreadableAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".unreadable");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        AppLogger::Warn(QStringLiteral("UsageStatistics: 读取失败的统计文件已保留为 stats.ini.unreadable。"));
        return;
    }
    const int error = errno;
    if (error == ENOENT)
        return;
    const QString message = QStringLiteral("无法保留读取失败的统计文件：") + aside + QStringLiteral("：") +
                            QString::fromLocal8Bit(std::strerror(error));
    throw std::runtime_error(message.toStdString());
}

void WriteSnapshot(const QString& path, const QByteArray& bytes, quint64 generation)
{
    State& s = S();
    const std::lock_guard<std::mutex> guard(s.WriteLock);
    // A newer snapshot is already on disk.
    if (generation < s.WrittenGeneration)
        return;
    if (s.MoveAsidePending.load()) {
        MoveUnreadableAside(path);
        s.MoveAsidePending.store(false);
    }
    AtomicFile::Write(path, bytes);
    s.WrittenGeneration = generation;
    s.Writes.fetch_add(1);
}

} // namespace

void UsageStatistics::RecordScreenshot()
{
    Record(ScreenshotSeries);
}

void UsageStatistics::RecordAiChat()
{
    Record(AiChatSeries);
}

void UsageStatistics::RecordOcr()
{
    Record(OcrSeries);
}

void UsageStatistics::RecordTranslate()
{
    Record(TranslateSeries);
}

void UsageStatistics::RecordSticker()
{
    Record(StickerSeries);
}

void UsageStatistics::Record(int series) noexcept
{
    // Only running out of memory can throw here; a lost count is the
    // lesser harm to a caller that finished its real work.
    try {
        EnsureLoaded();
        State& s = S();
        const UsageStatisticsClock::Reading time = CurrentClock().Read();
        const UsageCountSlots::Landing landing = s.Slots.Add(series, time.Today.toJulianDay());
        // Stamped before Armed is read: a worker that disarms after this
        // read sees the stamp and waits for its deadline.
        s.StampLastCount(time.Now);
        if (landing.Placed && s.Armed.load())
            return;
        UsageStatisticsLock lock(s.Lock);
        s.TakeCountsNoLock();
        if (!landing.Placed)
            BumpTodayNoLock(series, time.Today, landing);
        MarkDirty(lock);
    } catch (...) {
    }
}

qint64 UsageStatistics::TotalCount()
{
    EnsureLoaded();
    const std::lock_guard<std::mutex> guard(S().Lock);
    S().TakeCountsNoLock();
    return SaturatingSum(S().Totals);
}

QList<UsageDayBucket> UsageStatistics::GetRecentDays(int n)
{
    EnsureLoaded();
    const QDate today = CurrentClock().Today();
    n = std::clamp(n, 1, RetentionDays);
    QDate start = today.addDays(-(n - 1));
    QList<UsageDayBucket> days;
    days.reserve(n);
    State& s = S();
    const std::lock_guard<std::mutex> guard(s.Lock);
    s.TakeCountsNoLock();
    QDate earliest;
    if (GetEarliestDataDateNoLock(earliest) && earliest > start && earliest <= today)
        start = earliest;
    for (int i = 0; i < n; ++i) {
        const QDate date = start.addDays(i);
        const auto found = s.Days.find(date.toJulianDay());
        if (found == s.Days.end()) {
            days.append(UsageDayBucket(date));
            continue;
        }
        const Counts& c = found->second;
        days.append(UsageDayBucket(date, c[0], c[1], c[2], c[3], c[4]));
    }
    return days;
}

void UsageStatistics::ClearAll()
{
    {
        State& s = S();
        const std::lock_guard<std::mutex> guard(s.Lock);
        s.Totals = {};
        s.Days.clear();
        s.Slots.Discard();
        s.Loaded.store(true);
        s.Dirty = false;
    }
    QString failure;
    if (!SaveNow(&failure))
        throw std::runtime_error(failure.toStdString());
    AppLogger::Info(QStringLiteral("UsageStatistics: 已清空本机使用统计。"));
}

void UsageStatistics::Flush()
{
    {
        const std::lock_guard<std::mutex> guard(S().Lock);
        S().TakeCountsNoLock();
        if (!S().Dirty)
            return;
    }
    SaveNow();
}

qint64 UsageStatistics::ScreenshotTotal()
{
    return CounterTotal(ScreenshotSeries);
}

qint64 UsageStatistics::AiChatTotal()
{
    return CounterTotal(AiChatSeries);
}

qint64 UsageStatistics::OcrTotal()
{
    return CounterTotal(OcrSeries);
}

qint64 UsageStatistics::TranslateTotal()
{
    return CounterTotal(TranslateSeries);
}

qint64 UsageStatistics::StickerTotal()
{
    return CounterTotal(StickerSeries);
}

int UsageStatistics::ScreenshotCount()
{
    return int(std::min<qint64>(ScreenshotTotal(), std::numeric_limits<int>::max()));
}

QString UsageStatistics::FilePath()
{
    return AppSettings::SettingsDirectory() + QStringLiteral("/stats.ini");
}

quint64 UsageStatistics::FileWrites()
{
    return S().Writes.load();
}

qint64 UsageStatistics::CounterTotal(int series)
{
    EnsureLoaded();
    const std::lock_guard<std::mutex> guard(S().Lock);
    S().TakeCountsNoLock();
    return S().Totals[series];
}

void UsageStatistics::EnsureLoaded()
{
    State& s = S();
    if (s.Loaded.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> guard(s.Lock);
    if (s.Loaded.load(std::memory_order_relaxed))
        return;
    // Read at most once per process, whatever happens next.
    s.Loaded.store(true, std::memory_order_release);
    const QString path = FilePath();
    if (!QFileInfo::exists(path))
        return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        QStringDecoder decoder(QStringConverter::Utf8);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.replace(u'\r', u'\n');
        const QDate today = CurrentClock().Today();
        for (const QStringView raw : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
            const QStringView line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype equals = line.indexOf(u'=');
            if (equals <= 0)
                continue;
            const QString key = line.first(equals).trimmed().toString();
            const QString value = line.sliced(equals + 1).trimmed().toString();
            if (key.size() >= 4 && QStringView(key).first(4).compare(u"Day_", Qt::CaseInsensitive) == 0) {
                ParseDayBucketNoLock(key, value, today);
                continue;
            }
            qint64 count = 0;
            if (!TryParseInt64(value, count) || count < 0)
                continue;
            for (int i = 0; i < UsageDayBucket::SeriesCount; ++i) {
                if (key == CounterKeys[i])
                    s.Totals[i] = count;
            }
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UsageStatistics: 读取统计文件失败，按 0 起算。") + ExceptionText(error));
        s.MoveAsidePending.store(true);
    }
}

void UsageStatistics::ParseDayBucketNoLock(const QString& key, const QString& value, const QDate& today)
{
    const QDate date = ParseDayKey(QStringView(key).sliced(4).trimmed());
    if (!date.isValid() || date < today.addDays(-(RetentionDays - 1)) || date > today)
        return;
    const QStringList pieces = value.split(u',');
    if (pieces.size() < 4)
        return;
    Counts counts{};
    for (int i = 0; i < UsageDayBucket::SeriesCount && i < pieces.size(); ++i) {
        qint64 count = 0;
        if (TryParseInt64(pieces.at(i), count) && count >= 0)
            counts[i] = count;
    }
    S().Days.insert_or_assign(date.toJulianDay(), counts);
}

void UsageStatistics::BumpTodayNoLock(int series, const QDate& today, const UsageCountSlots::Landing& landing)
{
    State& s = S();
    const qint64 day = today.toJulianDay();
    // A count added while the counting day changed is in the totals already,
    // under the day it landed on: moved to its own.
    if (landing.Added) {
        if (const std::optional<qint64> landed = s.Slots.LandedDay(landing))
            s.MoveCountNoLock(series, *landed, day);
    } else {
        Add(s.Totals[series], 1);
        Add(s.Days[day][series], 1);
        s.Dirty = true;
    }
    // The next counts of this day take the lock-free path.
    if (s.Slots.CountingDay() != day)
        s.AddTakenNoLock(s.Slots.StartDay(day));
}

bool UsageStatistics::GetEarliestDataDateNoLock(QDate& earliest)
{
    // The days are ordered: the first one with a count is the earliest.
    for (const auto& [day, counts] : S().Days) {
        if (std::any_of(counts.cbegin(), counts.cend(), [](qint64 count) { return count > 0; })) {
            earliest = QDate::fromJulianDay(day);
            return true;
        }
    }
    return false;
}

void UsageStatistics::MarkDirty(UsageStatisticsLock& held)
{
    State& s = S();
    // An armed worker finds the later deadline when it wakes.
    if (s.Armed.load())
        return;
    try {
        if (!s.Worker.joinable())
            s.Worker = std::thread(&UsageStatistics::RunFlushWorker);
    } catch (...) {
        // The counts stay unsaved: a later count or Flush at exit writes them.
        return;
    }
    s.Armed.store(true);
    s.CheckedAt = TimePoint::min();
    held.unlock();
    s.Wake.notify_all();
}

void UsageStatistics::RunFlushWorker()
{
    State& s = S();
    UsageStatisticsLock lock(s.Lock);
    while (!s.Stop) {
        if (!s.Armed.load()) {
            s.Idle.notify_all();
            s.Wake.wait(lock);
            continue;
        }
        // Taken on every wake, so a long run of counts never fills a word.
        s.TakeCountsNoLock();
        const UsageStatisticsClock& clock = CurrentClock();
        const TimePoint now = clock.Now();
        const TimePoint deadline = s.LastCountTime() + FlushDelay;
        if (now >= deadline) {
            s.Armed.store(false);
            // A count that saw the worker armed stamped its time before.
            if (now < s.LastCountTime() + FlushDelay) {
                s.Armed.store(true);
                continue;
            }
            s.Busy = true;
            lock.unlock();
            OnFlushTimer();
            lock.lock();
            s.Busy = false;
            continue;
        }
        s.CheckedAt = now;
        s.Idle.notify_all();
        clock.WaitUntil(s.Wake, lock, deadline);
    }
}

void UsageStatistics::OnFlushTimer()
{
    try {
        bool dirty = false;
        {
            const std::lock_guard<std::mutex> guard(S().Lock);
            S().TakeCountsNoLock();
            dirty = S().Dirty;
        }
        if (dirty)
            SaveNow();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UsageStatistics: 节流落盘失败。") + ExceptionText(error));
    }
}

bool UsageStatistics::SaveNow(QString* failure)
{
    State& s = S();
    try {
        const QString path = FilePath();
        EnsureDirectory(QFileInfo(path).absolutePath());
        QByteArray bytes;
        quint64 generation = 0;
        {
            const std::lock_guard<std::mutex> guard(s.Lock);
            s.TakeCountsNoLock();
            const QLatin1StringView newline("\r\n");
            QString text =
                QStringLiteral("# Tamrix usage statistics v3 (本机数据，不参与云同步与导出)") + newline +
                QStringLiteral("# 五项为全时段累计；Day_yyyyMMdd=截图,AI,OCR,翻译,贴图 为按天分桶（保留最近 ") +
                QString::number(RetentionDays) + QStringLiteral(" 天，供趋势图使用）") + newline;
            for (int i = 0; i < UsageDayBucket::SeriesCount; ++i)
                text += CounterKeys[i] + u'=' + QString::number(s.Totals[i]) + newline;
            const qint64 cutoff = CurrentClock().Today().addDays(-(RetentionDays - 1)).toJulianDay();
            s.Days.erase(s.Days.begin(), s.Days.lower_bound(cutoff));
            for (const auto& [day, counts] : s.Days) {
                text += QStringLiteral("Day_") + DayKey(day) + u'=';
                for (int i = 0; i < UsageDayBucket::SeriesCount; ++i)
                    text += (i == 0 ? QString() : QStringLiteral(",")) + QString::number(counts[i]);
                text += newline;
            }
            bytes = text.toUtf8();
            generation = ++s.SnapshotGeneration;
            s.Dirty = false;
        }
        WriteSnapshot(path, bytes, generation);
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UsageStatistics: 写入统计文件失败。") + ExceptionText(error));
        {
            // Written by the next count's timer or by Flush at exit.
            const std::lock_guard<std::mutex> guard(s.Lock);
            s.Dirty = true;
        }
        if (failure != nullptr)
            *failure = ExceptionText(error);
        return false;
    }
}

void UsageStatistics::SetClockForTesting(std::shared_ptr<UsageStatisticsClock> clock)
{
    State& s = S();
    {
        const std::lock_guard<std::mutex> guard(s.Lock);
        // A worker may still be waiting on the clock it had: kept alive.
        if (clock)
            s.TestClocks.push_back(clock);
        s.Clock.store(clock ? clock.get() : &s.SystemClock, std::memory_order_release);
        // Times of another clock mean nothing to this one.
        s.LastCount.store(TimePoint::min().time_since_epoch().count());
    }
    s.Wake.notify_all();
}

void UsageStatistics::SettleForTesting()
{
    State& s = S();
    UsageStatisticsLock lock(s.Lock);
    if (!s.Worker.joinable())
        return;
    s.Wake.notify_all();
    s.Idle.wait(lock, [&s] { return !s.Busy && (!s.Armed.load() || s.CheckedAt >= CurrentClock().Now()); });
}

void UsageStatistics::ResetForTesting()
{
    State& s = S();
    UsageStatisticsLock lock(s.Lock);
    s.Armed.store(false);
    s.Wake.notify_all();
    s.Idle.wait(lock, [&s] { return !s.Busy; });
    s.Totals = {};
    s.Days.clear();
    s.Slots.Discard();
    s.LastCount.store(TimePoint::min().time_since_epoch().count());
    s.Loaded.store(false);
    s.Dirty = false;
    s.MoveAsidePending.store(false);
}

} // namespace Ostrane::Core
