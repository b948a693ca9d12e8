#include "core/statistics/UsageStatistics.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

using Ostrane::Core::UsageDayBucket;
using Ostrane::Core::UsageStatistics;
using Ostrane::Core::UsageStatisticsClock;
using Tamrix::Test::LogWatch;
using namespace std::chrono_literals;

namespace {

// Time moves only when the test says so.
class ManualStatisticsClock final : public UsageStatisticsClock
{
public:
    explicit ManualStatisticsClock(const QDate& today)
        : m_today(today)
    {}

    QDate Today() const override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_today;
    }
    TimePoint Now() const override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    void WaitUntil(std::condition_variable& wake, Ostrane::Core::UsageStatisticsLock& lock, TimePoint) const override
    {
        wake.wait(lock);
    }

    void SetToday(const QDate& today)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_today = today;
    }
    // Moves the time and lets the store's worker catch up with it.
    void Advance(std::chrono::milliseconds span)
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_now += span;
        }
        UsageStatistics::SettleForTesting();
    }

private:
    mutable std::mutex m_lock;
    QDate m_today;
    TimePoint m_now{std::chrono::hours(1)};
};

// Each thread that says so has a day of its own, so threads on different
// days change the store's counting day all the time. Time stands still.
class ThreadDayStatisticsClock final : public UsageStatisticsClock
{
public:
    explicit ThreadDayStatisticsClock(const QDate& today)
        : m_today(today)
    {}

    static void SetTodayOfThisThread(const QDate& today) { t_today = today; }

    QDate Today() const override { return t_today.isValid() ? t_today : m_today; }
    TimePoint Now() const override { return TimePoint(std::chrono::hours(1)); }
    void WaitUntil(std::condition_variable& wake, Ostrane::Core::UsageStatisticsLock& lock, TimePoint) const override
    {
        wake.wait(lock);
    }

private:
    static inline thread_local QDate t_today;
    const QDate m_today;
};

const QDate Today(2026, 3, 14);

const QByteArray Head = QByteArrayLiteral("# Tamrix usage statistics v3 (本机数据，不参与云同步与导出)\r\n"
                                          "# 五项为全时段累计；Day_yyyyMMdd=截图,AI,OCR,翻译,贴图 为按天分桶（"
                                          "保留最近 90 天，供趋势图使用）\r\n");

QByteArray Counters(qint64 screenshot, qint64 aiChat, qint64 ocr, qint64 translate, qint64 sticker)
{
    return "ScreenshotCount=" + QByteArray::number(screenshot) + "\r\nAiChatCount=" + QByteArray::number(aiChat) +
           "\r\nOcrCount=" + QByteArray::number(ocr) + "\r\nTranslateCount=" + QByteArray::number(translate) +
           "\r\nStickerCount=" + QByteArray::number(sticker) + "\r\n";
}

QByteArray DayKey(const QDate& day)
{
    return day.toString(u"yyyyMMdd"_qs).toLatin1();
}

QString StatsPath()
{
    return UsageStatistics::FilePath();
}

QString AsidePath()
{
    return StatsPath() + u".unreadable"_qs;
}

void WriteStats(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(StatsPath()).absolutePath());
    QFile file(StatsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RemoveEntry(const QString& path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
}

// A folder where the file should be: no file can be read from it, and no
// file can be renamed over it.
void BlockWithFolder(const QString& path)
{
    QVERIFY(QDir().mkpath(path));
    QFile inside(path + u"/kept"_qs);
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("old history");
}

QList<qint64> CountsOf(const UsageDayBucket& bucket)
{
    return {bucket.Screenshot(), bucket.AiChat(), bucket.Ocr(), bucket.Translate(), bucket.Sticker()};
}

QList<qint64> Totals()
{
    return {UsageStatistics::ScreenshotTotal(), UsageStatistics::AiChatTotal(), UsageStatistics::OcrTotal(),
            UsageStatistics::TranslateTotal(), UsageStatistics::StickerTotal()};
}

// The counts of one day as the widest window hands them out; zeros when absent.
QList<qint64> CountsOn(const QDate& day)
{
    for (const UsageDayBucket& bucket : UsageStatistics::GetRecentDays(UsageStatistics::RetentionDays)) {
        if (bucket.Date() == day)
            return CountsOf(bucket);
    }
    return {0, 0, 0, 0, 0};
}

void RecordSeries(int series)
{
    switch (series) {
    case 0:
        UsageStatistics::RecordScreenshot();
        break;
    case 1:
        UsageStatistics::RecordAiChat();
        break;
    case 2:
        UsageStatistics::RecordOcr();
        break;
    case 3:
        UsageStatistics::RecordTranslate();
        break;
    default:
        UsageStatistics::RecordSticker();
        break;
    }
}

} // namespace

class tst_UsageStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void readsDayLines_data();
    void readsDayLines();
    void readsCounters_data();
    void readsCounters();
    void writesTheFileExactly();
    void countingWritesOnceAfterTheLastCountOfABurst();
    void flushWritesOnlyWhenDirty();
    void recentDays_data();
    void recentDays();
    void clearAllLeavesSevenZeroLines_data();
    void clearAllLeavesSevenZeroLines();
    void clearAllReportsAFailedWrite();
    void failedTimedWriteIsWrittenByFlush();
    void unreadableFileIsKeptAside();
    void countsFromEightThreadsAreAllKept();
    void countsStayOnTheirDayWhileTheDayChanges_data();
    void countsStayOnTheirDayWhileTheDayChanges();
    void killedWhileCountingLeavesAWholeFile();

private:
    std::shared_ptr<ManualStatisticsClock> m_clock;
};

void tst_UsageStatistics::init()
{
    UsageStatistics::ResetForTesting();
    RemoveEntry(StatsPath());
    RemoveEntry(AsidePath());
    m_clock = std::make_shared<ManualStatisticsClock>(Today);
    UsageStatistics::SetClockForTesting(m_clock);
}

void tst_UsageStatistics::cleanupTestCase()
{
    UsageStatistics::ResetForTesting();
    UsageStatistics::SetClockForTesting(nullptr);
}

void tst_UsageStatistics::readsDayLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QList<qint64>>("expected");

    const QDate first(2026, 3, 1);
    QTest::newRow("four pieces, any case of Day_")
        << QByteArray("dAy_20260301=1,2,3,4\r\n") << first << QList<qint64>{1, 2, 3, 4, 0};
    QTest::newRow("three pieces") << QByteArray("Day_20260301=1,2,3\r\n") << first << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("bad pieces count 0, extra ignored")
        << QByteArray("Day_20260301=1,x,-5,4,5,6\r\n") << first << QList<qint64>{1, 0, 0, 4, 5};
    QTest::newRow("blanks around key, = and pieces")
        << QByteArray("  Day_ 20260301  =  7 , 8,9 ,10,11  \n") << first << QList<qint64>{7, 8, 9, 10, 11};
    QTest::newRow("later line for the same day wins")
        << QByteArray("Day_20260301=1,1,1,1,1\r\nDay_20260301=2,0,0,0,0\r\n") << first << QList<qint64>{2, 0, 0, 0, 0};
    QTest::newRow("89 days back is read") << QByteArray("Day_" + DayKey(Today.addDays(-89)) + "=3,0,0,0,1\r\n")
                                          << Today.addDays(-89) << QList<qint64>{3, 0, 0, 0, 1};
    QTest::newRow("90 days back is ignored") << QByteArray("Day_" + DayKey(Today.addDays(-90)) + "=3,0,0,0,1\r\n")
                                             << Today.addDays(-90) << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("after today is ignored")
        << QByteArray("Day_20260315=3,0,0,0,1\r\n") << Today.addDays(1) << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("today is read") << QByteArray("Day_20260314=0,0,0,0,9\r\n") << Today << QList<qint64>{0, 0, 0, 0, 9};
    QTest::newRow("no such date") << QByteArray("Day_20260230=1,1,1,1,1\r\n") << QDate(2026, 3, 2)
                                  << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("date of seven digits") << QByteArray("Day_2026031=1,1,1,1,1\r\nDay_+2026031=1,1,1,1,1\r\n")
                                          << QDate(2026, 3, 1) << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("byte-order mark, comments and bare lines")
        << QByteArray("\xEF\xBB\xBF"
                      "Day_20260301=5,0,0,0,0\r\n# Day_20260302=1,1,1,1,1\r\nDay_20260302\r\n")
        << first << QList<qint64>{5, 0, 0, 0, 0};
}

void tst_UsageStatistics::readsDayLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QDate, day);
    QFETCH(QList<qint64>, expected);
    WriteStats(content);

    QCOMPARE(CountsOn(day), expected);
}

void tst_UsageStatistics::readsCounters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint64>>("expected");

    QTest::newRow("all five") << Counters(1, 2, 3, 4, 5) << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "ScreenshotCount=7\r\n")
                                     << QList<qint64>{7, 0, 0, 0, 0};
    QTest::newRow("lower-case key is ignored")
        << QByteArray("ScreenshotCount=5\r\nscreenshotcount=9\r\n") << QList<qint64>{5, 0, 0, 0, 0};
    QTest::newRow("negative keeps the earlier value")
        << QByteArray("OcrCount=4\r\nOcrCount=-1\r\n") << QList<qint64>{0, 0, 4, 0, 0};
    QTest::newRow("a later line overrides")
        << QByteArray("OcrCount=4\r\nOcrCount=6\r\n") << QList<qint64>{0, 0, 6, 0, 0};
    QTest::newRow("blanks around key, = and value")
        << QByteArray("  TranslateCount \t=  6  \r\n") << QList<qint64>{0, 0, 0, 6, 0};
    QTest::newRow("leading plus") << QByteArray("StickerCount=+3\r\n") << QList<qint64>{0, 0, 0, 0, 3};
    QTest::newRow("not a number") << QByteArray("AiChatCount=1x\r\nAiChatCount=1 2\r\nAiChatCount=\r\n")
                                  << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("beyond 64 bits") << QByteArray("ScreenshotCount=9223372036854775808\r\n")
                                    << QList<qint64>{0, 0, 0, 0, 0};
    QTest::newRow("largest 64-bit value")
        << QByteArray("ScreenshotCount=9223372036854775807\r\n") << QList<qint64>{9223372036854775807LL, 0, 0, 0, 0};
    QTest::newRow("no key, lone CR line ends")
        << QByteArray("=5\rScreenshotCount=2\rOcrCount=1") << QList<qint64>{2, 0, 1, 0, 0};
}

void tst_UsageStatistics::readsCounters()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, expected);
    WriteStats(content);

    QCOMPARE(Totals(), expected);
}

void tst_UsageStatistics::writesTheFileExactly()
{
    // The day 89 days back is kept at load and falls out once the day changes.
    WriteStats(Counters(10, 0, 2, 0, 0) + "Day_" + DayKey(Today) + "=2,0,1,0,0\r\nDay_" + DayKey(Today.addDays(-89)) +
               "=1,0,0,0,0\r\nDay_" + DayKey(Today.addDays(-3)) + "=3,0,1,0,0\r\n");
    UsageStatistics::RecordScreenshot();
    m_clock->SetToday(Today.addDays(2));
    UsageStatistics::RecordSticker();
    // The clock is set back: the later day stays until the next load.
    m_clock->SetToday(Today.addDays(1));
    UsageStatistics::RecordTranslate();
    UsageStatistics::Flush();

    const QByteArray expected = Head + Counters(11, 0, 2, 1, 1) + "Day_" + DayKey(Today.addDays(-3)) +
                                "=3,0,1,0,0\r\nDay_" + DayKey(Today) + "=3,0,1,0,0\r\nDay_" + DayKey(Today.addDays(1)) +
                                "=0,0,0,1,0\r\nDay_" + DayKey(Today.addDays(2)) + "=0,0,0,0,1\r\n";
    QCOMPARE(ReadFile(StatsPath()), expected);

    // The next start reads it back.
    UsageStatistics::ResetForTesting();
    QCOMPARE(Totals(), (QList<qint64>{11, 0, 2, 1, 1}));
    QCOMPARE(UsageStatistics::TotalCount(), qint64(15));
    QCOMPARE(CountsOn(Today), (QList<qint64>{3, 0, 1, 0, 0}));
    QCOMPARE(CountsOn(Today.addDays(1)), (QList<qint64>{0, 0, 0, 1, 0}));
    QCOMPARE(CountsOn(Today.addDays(2)), (QList<qint64>{0, 0, 0, 0, 0}));
}

void tst_UsageStatistics::countingWritesOnceAfterTheLastCountOfABurst()
{
    const quint64 writes = UsageStatistics::FileWrites();
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            m_clock->Advance(500ms);
        UsageStatistics::RecordOcr();
        QCOMPARE(UsageStatistics::FileWrites(), writes);
        QVERIFY(!QFileInfo::exists(StatsPath()));
    }
    // The first count's deadline has long passed; the third's not yet.
    m_clock->Advance(1499ms);
    QCOMPARE(UsageStatistics::FileWrites(), writes);
    m_clock->Advance(1ms);
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);
    QVERIFY(ReadFile(StatsPath()).contains("\r\nOcrCount=3\r\n"));

    m_clock->Advance(10s);
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);

    // The next burst arms the worker again.
    UsageStatistics::RecordSticker();
    m_clock->Advance(1500ms);
    QCOMPARE(UsageStatistics::FileWrites(), writes + 2);
    QVERIFY(ReadFile(StatsPath()).contains("\r\nStickerCount=1\r\n"));
}

void tst_UsageStatistics::flushWritesOnlyWhenDirty()
{
    const quint64 writes = UsageStatistics::FileWrites();
    UsageStatistics::Flush();
    QCOMPARE(UsageStatistics::FileWrites(), writes);
    QVERIFY(!QFileInfo::exists(StatsPath()));

    UsageStatistics::RecordAiChat();
    UsageStatistics::Flush();
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);
    UsageStatistics::Flush();
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);
    // The armed worker finds nothing left to write.
    m_clock->Advance(1500ms);
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);
    QCOMPARE(ReadFile(StatsPath()), Head + Counters(0, 1, 0, 0, 0) + "Day_20260314=0,1,0,0,0\r\n");
}

void tst_UsageStatistics::recentDays_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("dataDays");
    QTest::addColumn<int>("futureDay");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedCount");

    QTest::newRow("n = 0") << 0 << QList<int>{} << 0 << 0 << 1;
    QTest::newRow("n below 0") << -4 << QList<int>{-1} << 0 << 0 << 1;
    QTest::newRow("n = 365") << 365 << QList<int>{} << 0 << -89 << 90;
    QTest::newRow("no data, n = 7") << 7 << QList<int>{} << 0 << -6 << 7;
    QTest::newRow("first data 2 days ago") << 30 << QList<int>{-2, 0} << 0 << -2 << 30;
    QTest::newRow("first data 40 days ago") << 30 << QList<int>{-40, -2} << 0 << -29 << 30;
    QTest::newRow("first data at the window's start") << 7 << QList<int>{-6, -1} << 0 << -6 << 7;
    QTest::newRow("data only after today") << 7 << QList<int>{} << 3 << -6 << 7;
}

void tst_UsageStatistics::recentDays()
{
    QFETCH(int, n);
    QFETCH(QList<int>, dataDays);
    QFETCH(int, futureDay);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedCount);

    QByteArray content = Counters(0, 0, 0, 0, 0);
    for (const int day : dataDays)
        content += "Day_" + DayKey(Today.addDays(day)) + "=1,0,2,0,0\r\n";
    WriteStats(content);
    if (futureDay != 0) {
        m_clock->SetToday(Today.addDays(futureDay));
        UsageStatistics::RecordTranslate();
        m_clock->SetToday(Today);
    }

    const QList<UsageDayBucket> days = UsageStatistics::GetRecentDays(n);
    QCOMPARE(days.size(), expectedCount);
    for (int i = 0; i < days.size(); ++i) {
        const int offset = expectedStart + i;
        QCOMPARE(days.at(i).Date(), Today.addDays(offset));
        const bool hasData = dataDays.contains(offset);
        QCOMPARE(CountsOf(days.at(i)), hasData ? (QList<qint64>{1, 0, 2, 0, 0}) : (QList<qint64>{0, 0, 0, 0, 0}));
    }
}

void tst_UsageStatistics::clearAllLeavesSevenZeroLines_data()
{
    QTest::addColumn<bool>("loadedFirst");
    QTest::newRow("after counting") << true;
    QTest::newRow("before the file was read") << false;
}

void tst_UsageStatistics::clearAllLeavesSevenZeroLines()
{
    QFETCH(bool, loadedFirst);
    const QByteArray old = Counters(4, 3, 2, 1, 9) + "Day_20260313=4,3,2,1,9\r\n";
    WriteStats(old);
    if (loadedFirst) {
        UsageStatistics::RecordOcr();
        QCOMPARE(UsageStatistics::TotalCount(), qint64(20));
    }

    const LogWatch log;
    UsageStatistics::ClearAll();
    QCOMPARE(ReadFile(StatsPath()), Head + Counters(0, 0, 0, 0, 0));
    QCOMPARE(ReadFile(StatsPath()).count("\r\n"), qsizetype(7));
    QVERIFY(log.Lines().contains(u"INFO UsageStatistics: 已清空本机使用统计。"_qs));
    QCOMPARE(UsageStatistics::TotalCount(), qint64(0));

    // The old file never comes back in this process.
    WriteStats(old);
    QCOMPARE(UsageStatistics::TotalCount(), qint64(0));
    QCOMPARE(CountsOn(QDate(2026, 3, 13)), (QList<qint64>{0, 0, 0, 0, 0}));
    // A pending write finds nothing new.
    m_clock->Advance(1500ms);
    QCOMPARE(ReadFile(StatsPath()), old);
}

void tst_UsageStatistics::clearAllReportsAFailedWrite()
{
    WriteStats(Counters(4, 0, 0, 0, 0));
    QCOMPARE(UsageStatistics::TotalCount(), qint64(4));
    RemoveEntry(StatsPath());
    BlockWithFolder(StatsPath());

    const LogWatch log;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, UsageStatistics::ClearAll());
    QVERIFY(log.Contains(u"WARN"_qs, u"UsageStatistics: 写入统计文件失败。"_qs));
    QVERIFY(!log.Contains(u"INFO"_qs, u"UsageStatistics: 已清空本机使用统计。"_qs));
    QCOMPARE(UsageStatistics::TotalCount(), qint64(0));

    // Memory stayed cleared and dirty: the exit flush writes it.
    RemoveEntry(StatsPath());
    UsageStatistics::Flush();
    QCOMPARE(ReadFile(StatsPath()), Head + Counters(0, 0, 0, 0, 0));
}

void tst_UsageStatistics::failedTimedWriteIsWrittenByFlush()
{
    UsageStatistics::RecordScreenshot();
    BlockWithFolder(StatsPath());
    const quint64 writes = UsageStatistics::FileWrites();

    const LogWatch log;
    m_clock->Advance(1500ms);
    QCOMPARE(UsageStatistics::FileWrites(), writes);
    QVERIFY(log.Contains(u"WARN"_qs, u"UsageStatistics: 写入统计文件失败。"_qs));

    // No count follows the failure; the counts still reach the file at exit.
    RemoveEntry(StatsPath());
    UsageStatistics::Flush();
    QCOMPARE(UsageStatistics::FileWrites(), writes + 1);
    QCOMPARE(ReadFile(StatsPath()), Head + Counters(1, 0, 0, 0, 0) + "Day_20260314=1,0,0,0,0\r\n");
}

void tst_UsageStatistics::unreadableFileIsKeptAside()
{
    BlockWithFolder(StatsPath());

    const LogWatch log;
    UsageStatistics::RecordScreenshot();
    QVERIFY(log.Contains(u"WARN"_qs, u"UsageStatistics: 读取统计文件失败，按 0 起算。"_qs));
    QCOMPARE(UsageStatistics::TotalCount(), qint64(1));

    UsageStatistics::Flush();
    QVERIFY(log.Contains(u"WARN"_qs, u"UsageStatistics: 读取失败的统计文件已保留为 stats.ini.unreadable。"_qs));
    QCOMPARE(ReadFile(AsidePath() + u"/kept"_qs), QByteArray("old history"));
    QCOMPARE(ReadFile(StatsPath()), Head + Counters(1, 0, 0, 0, 0) + "Day_20260314=1,0,0,0,0\r\n");

    // Only the first save moves it.
    UsageStatistics::RecordScreenshot();
    UsageStatistics::Flush();
    QCOMPARE(ReadFile(AsidePath() + u"/kept"_qs), QByteArray("old history"));
    QVERIFY(ReadFile(StatsPath()).contains("\r\nScreenshotCount=2\r\n"));
}

void tst_UsageStatistics::countsFromEightThreadsAreAllKept()
{
    constexpr int threads = 8;
    constexpr int perThread = 20000;
    std::vector<std::thread> counters;
    for (int t = 0; t < threads; ++t) {
        counters.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                RecordSeries((t + i) % UsageDayBucket::SeriesCount);
        });
    }
    // Saves run beside the counting.
    for (int i = 0; i < 20; ++i)
        UsageStatistics::Flush();
    for (std::thread& counter : counters)
        counter.join();

    constexpr qint64 each = qint64(threads) * perThread / UsageDayBucket::SeriesCount;
    const QList<qint64> expected{each, each, each, each, each};
    QCOMPARE(Totals(), expected);
    QCOMPARE(CountsOn(Today), expected);

    UsageStatistics::Flush();
    UsageStatistics::ResetForTesting();
    QCOMPARE(Totals(), expected);
    QCOMPARE(CountsOn(Today), expected);
}

void tst_UsageStatistics::countsStayOnTheirDayWhileTheDayChanges_data()
{
    QTest::addColumn<bool>("clearMeanwhile");
    QTest::newRow("saves beside") << false;
    QTest::newRow("a clear beside") << true;
}

void tst_UsageStatistics::countsStayOnTheirDayWhileTheDayChanges()
{
    QFETCH(bool, clearMeanwhile);
    UsageStatistics::SetClockForTesting(std::make_shared<ThreadDayStatisticsClock>(Today));
    const QDate days[2] = {Today.addDays(-1), Today};
    constexpr int threads = 8;
    constexpr int rounds = 3000;
    // A few counts per day, then the other day: the counting day flips
    // while other threads are between reading it and adding.
    constexpr int perRound = 3;
    std::atomic<int> roundsDone{0};
    std::vector<std::array<QList<qint64>, 2>> made(threads);
    std::vector<std::thread> counters;
    for (int t = 0; t < threads; ++t) {
        counters.emplace_back([&, t] {
            made[t] = {QList<qint64>(UsageDayBucket::SeriesCount, 0), QList<qint64>(UsageDayBucket::SeriesCount, 0)};
            for (int round = 0; round < rounds; ++round) {
                const int day = (round + t) % 2;
                ThreadDayStatisticsClock::SetTodayOfThisThread(days[day]);
                for (int i = 0; i < perRound; ++i) {
                    const int series = (round + i + t) % UsageDayBucket::SeriesCount;
                    RecordSeries(series);
                    ++made[t][day][series];
                }
                roundsDone.fetch_add(1);
            }
        });
    }
    if (clearMeanwhile) {
        QVERIFY(QTest::qWaitFor([&] { return roundsDone.load() >= threads * rounds / 2; }));
        UsageStatistics::ClearAll();
    }
    for (int i = 0; i < 20; ++i)
        UsageStatistics::Flush();
    for (std::thread& counter : counters)
        counter.join();

    QList<qint64> expected[2] = {QList<qint64>(UsageDayBucket::SeriesCount, 0),
                                 QList<qint64>(UsageDayBucket::SeriesCount, 0)};
    for (const auto& byDay : made) {
        for (int day = 0; day < 2; ++day) {
            for (int series = 0; series < UsageDayBucket::SeriesCount; ++series)
                expected[day][series] += byDay[day][series];
        }
    }
    const auto check = [&] {
        const QList<qint64> before = CountsOn(days[0]);
        const QList<qint64> on = CountsOn(days[1]);
        const QList<qint64> totals = Totals();
        for (int series = 0; series < UsageDayBucket::SeriesCount; ++series) {
            // What a clear dropped is gone from the totals and the days alike.
            QCOMPARE(before[series] + on[series], totals[series]);
            if (!clearMeanwhile) {
                QCOMPARE(before[series], expected[0][series]);
                QCOMPARE(on[series], expected[1][series]);
            } else {
                QVERIFY(before[series] <= expected[0][series]);
                QVERIFY(on[series] <= expected[1][series]);
            }
        }
    };
    check();
    if (QTest::currentTestFailed())
        return;
    const QList<qint64> totals = Totals();
    UsageStatistics::Flush();
    UsageStatistics::ResetForTesting();
    QCOMPARE(Totals(), totals);
    check();
}

void tst_UsageStatistics::killedWhileCountingLeavesAWholeFile()
{
    // The children count by the system's clock; so does the reading here.
    UsageStatistics::SetClockForTesting(nullptr);
    const QList<QRegularExpression> headLines{
        QRegularExpression(u"^ScreenshotCount=\\d+$"_qs), QRegularExpression(u"^AiChatCount=\\d+$"_qs),
        QRegularExpression(u"^OcrCount=\\d+$"_qs), QRegularExpression(u"^TranslateCount=\\d+$"_qs),
        QRegularExpression(u"^StickerCount=\\d+$"_qs)};
    const QRegularExpression dayLine(u"^Day_\\d{8}=\\d+,\\d+,\\d+,\\d+,\\d+$"_qs);
    const QStringList head = QString::fromUtf8(Head).split(u"\r\n"_qs);

    auto* generator = QRandomGenerator::global();
    qint64 previous = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAMRIX_TEST_SCENARIO"_qs, u"count-and-flush"_qs);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Each line is one finished flush; the kill lands somewhere in a
        // later one, or in the write-behind worker's.
        const int flushes = int(generator->bounded(1, 12));
        int seen = 0;
        while (seen < flushes) {
            QVERIFY(child.waitForReadyRead(30000));
            seen += int(child.readAll().count('\n'));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = ReadFile(StatsPath());
        QVERIFY2(bytes.endsWith("\r\n"), bytes.constData());
        const QStringList lines = QString::fromUtf8(bytes.chopped(2)).split(u"\r\n"_qs);
        QVERIFY(lines.size() >= 7);
        QCOMPARE(lines.at(0), head.at(0));
        QCOMPARE(lines.at(1), head.at(1));
        for (int i = 0; i < headLines.size(); ++i)
            QVERIFY2(headLines.at(i).match(lines.at(2 + i)).hasMatch(), qPrintable(lines.at(2 + i)));
        for (qsizetype i = 7; i < lines.size(); ++i)
            QVERIFY2(dayLine.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));

        const LogWatch log;
        UsageStatistics::ResetForTesting();
        const qint64 total = UsageStatistics::TotalCount();
        QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
        QVERIFY2(total >= previous + flushes, qPrintable(QString::number(total)));
        previous = total;
        QVERIFY(!QFileInfo::exists(AsidePath()));
    }
}

int RunScenario(const QString& scenario)
{
    if (scenario != u"count-and-flush")
        return 2;
    int argc = 1;
    char name[] = "tst_UsageStatistics";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    for (int i = 0;; ++i) {
        RecordSeries(i % UsageDayBucket::SeriesCount);
        UsageStatistics::Flush();
        Tamrix::Test::EmitLine(QString::number(i));
    }
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_UsageStatistics, RunScenario)
#include "tst_UsageStatistics.moc"
