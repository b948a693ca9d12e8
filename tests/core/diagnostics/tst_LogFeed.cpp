#include "base/logging/AppLogger.h"
#include "core/diagnostics/LogEntryFilter.h"
#include "core/diagnostics/LogFeed.h"

#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LogEntry;
using Ostrane::Core::LogEntryFilter;
using Ostrane::Core::LogFeed;

namespace {

const QDateTime Base(QDate(2026, 3, 1), QTime(9, 30));

// Entries numbered first..last, one millisecond apart.
QList<LogEntry> Numbered(int first, int last)
{
    QList<LogEntry> entries;
    for (int i = first; i <= last; ++i)
        entries.append(LogEntry{Base.addMSecs(i), u"INFO"_qs, u"entry "_qs + QString::number(i), quint64(i)});
    return entries;
}

QStringList Messages(const QList<LogEntry>& entries)
{
    QStringList messages;
    for (const LogEntry& entry : entries)
        messages.append(entry.Message);
    return messages;
}

} // namespace

class tst_LogFeed : public QObject
{
    Q_OBJECT

private slots:
    void poll_data();
    void poll();
    void filter_data();
    void filter();
    void loggerNumbersEveryEntry();
};

void tst_LogFeed::poll_data()
{
    QTest::addColumn<QList<LogEntry>>("first");
    QTest::addColumn<QList<LogEntry>>("next");
    QTest::addColumn<int>("expected"); // 0 nothing, 1 appended, 2 full reload
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qsizetype>("count");

    QTest::newRow("nothing new") << Numbered(1, 3) << Numbered(1, 3) << 0 << QStringList{} << qsizetype(3);
    QTest::newRow("appended") << Numbered(1, 3) << Numbered(1, 5) << 1 << QStringList{u"entry 4"_qs, u"entry 5"_qs}
                              << qsizetype(5);
    QTest::newRow("full log slides on") << Numbered(1, 2000) << Numbered(3, 2002) << 1
                                        << QStringList{u"entry 2001"_qs, u"entry 2002"_qs} << qsizetype(2000);
    QTest::newRow("taken-in entry dropped")
        << Numbered(1, 2000) << Numbered(2001, 4000) << 2 << Messages(Numbered(2001, 4000)) << qsizetype(2000);
    QTest::newRow("nothing taken in yet")
        << QList<LogEntry>{} << Numbered(1, 2) << 2 << QStringList{u"entry 1"_qs, u"entry 2"_qs} << qsizetype(2);
    QTest::newRow("empty snapshot") << Numbered(1, 3) << QList<LogEntry>{} << 0 << QStringList{} << qsizetype(3);
    // The same line twice within one millisecond is two entries.
    const LogEntry repeated{Base, u"INFO"_qs, u"again"_qs, 2};
    const LogEntry once{Base, u"INFO"_qs, u"once"_qs, 1};
    QTest::newRow("repeated line in the same millisecond")
        << QList<LogEntry>{once, repeated}
        << QList<LogEntry>{once, repeated, LogEntry{Base, u"INFO"_qs, u"again"_qs, 3}} << 1 << QStringList{u"again"_qs}
        << qsizetype(3);
}

void tst_LogFeed::poll()
{
    QFETCH(QList<LogEntry>, first);
    QFETCH(QList<LogEntry>, next);
    QFETCH(int, expected);
    QFETCH(QStringList, entries);
    QFETCH(qsizetype, count);

    LogFeed feed;
    const LogFeed::Update initial = feed.Reload(first);
    QVERIFY(initial.FullReload);
    QCOMPARE(initial.Entries.size(), first.size());

    const std::optional<LogFeed::Update> update = feed.Poll(next);
    QCOMPARE(update.has_value(), expected != 0);
    if (update) {
        QCOMPARE(update->FullReload, expected == 2);
        QCOMPARE(Messages(update->Entries), entries);
    }
    QCOMPARE(feed.LogCount(), count);
    QVERIFY(!feed.Poll(next)); // taken in: nothing the second time
}

void tst_LogFeed::filter_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("entryLevel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("passes");

    const int all = int(LogEntryFilter::Level::All);
    const int info = int(LogEntryFilter::Level::Info);
    const int warn = int(LogEntryFilter::Level::Warn);
    const int error = int(LogEntryFilter::Level::Error);
    QTest::newRow("all") << all << QString() << u"ERROR"_qs << u"x"_qs << true;
    QTest::newRow("info passes debug") << info << QString() << u"DEBUG"_qs << u"x"_qs << true;
    QTest::newRow("info passes info") << info << QString() << u"info"_qs << u"x"_qs << true;
    QTest::newRow("info rejects warn") << info << QString() << u"WARN"_qs << u"x"_qs << false;
    QTest::newRow("warn") << warn << QString() << u"Warn"_qs << u"x"_qs << true;
    QTest::newRow("error rejects info") << error << QString() << u"INFO"_qs << u"x"_qs << false;
    QTest::newRow("search trimmed, any case") << all << u"  Disk FULL \t"_qs << u"ERROR"_qs << u"disk full"_qs << true;
    QTest::newRow("search finds the level") << all << u"warn"_qs << u"WARN"_qs << u"capture done"_qs << true;
    QTest::newRow("search misses") << all << u"hotkey"_qs << u"INFO"_qs << u"capture done"_qs << false;
    QTest::newRow("level and search both apply") << error << u"capture"_qs << u"INFO"_qs << u"capture done"_qs << false;
}

void tst_LogFeed::filter()
{
    QFETCH(int, level);
    QFETCH(QString, search);
    QFETCH(QString, entryLevel);
    QFETCH(QString, message);
    QFETCH(bool, passes);

    const LogEntryFilter filter(static_cast<LogEntryFilter::Level>(level), search);
    QCOMPARE(filter.Passes(LogEntry{Base, entryLevel, message}), passes);
}

// Every entry of the log, identical ones too, gets the next number.
void tst_LogFeed::loggerNumbersEveryEntry()
{
    for (int i = 0; i < 3; ++i)
        AppLogger::Info(u"same text"_qs);
    const QList<LogEntry> snapshot = AppLogger::GetSnapshot();
    QVERIFY(snapshot.size() >= 3);
    for (qsizetype i = 1; i < snapshot.size(); ++i)
        QCOMPARE(snapshot[i].Sequence, snapshot[i - 1].Sequence + 1);
    QVERIFY(snapshot.constFirst().Sequence >= 1);
}

QTEST_APPLESS_MAIN(tst_LogFeed)
#include "tst_LogFeed.moc"
