#include "core/diagnostics/UiStallWatchdog.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;
using Ostrane::Core::LogEntry;
using Ostrane::Core::UiStallWatchdog;
using Tamrix::Test::LogWatch;

namespace {

// "LEVEL message" of the entries since the watch whose message starts so.
QStringList LinesStartingWith(const LogWatch& log, const QString& messageStart)
{
    QStringList lines;
    for (const LogEntry& entry : log.Entries()) {
        if (entry.Message.startsWith(messageStart))
            lines.append(entry.Level + u' ' + entry.Message);
    }
    return lines;
}

} // namespace

// The real probe thread against a UI thread that really stops answering.
class tst_UiStallWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void blockedUiThreadIsReportedOnce();
    void stallAfterAnIdleSpellIsReported();
};

void tst_UiStallWatchdog::blockedUiThreadIsReportedOnce()
{
    const QString stallPrefix = u"UI卡顿哨兵: 主线程无响应 "_qs;
    const LogWatch log;
    UiStallWatchdog::Start(UiStallWatchdog::Options{20ms, 150, {}});

    // Block the UI thread until the probe thread has noticed, at most 10 s.
    const QDeadlineTimer deadline(10s);
    while (!log.Contains({}, stallPrefix) && !deadline.hasExpired())
        QThread::msleep(5);
    QCoreApplication::sendPostedEvents(); // the late heartbeat runs: the stall is over, no second line
    UiStallWatchdog::Stop();

    const QStringList stalls = LinesStartingWith(log, stallPrefix);
    QCOMPARE(stalls.size(), 1);
    const QRegularExpressionMatch stall =
        QRegularExpression(u"^WARN UI卡顿哨兵: 主线程无响应 (\\d+)ms（仍在持续），本次运行第 1 次，"_qs)
            .match(stalls[0]);
    QVERIFY2(stall.hasMatch(), qPrintable(stalls[0]));
    QVERIFY(stall.captured(1).toInt() >= 150);

    const QStringList stops = LinesStartingWith(log, u"UI卡顿哨兵: 已停止"_qs);
    QCOMPARE(stops.size(), 1);
    const QRegularExpressionMatch stop =
        QRegularExpression(u"^INFO UI卡顿哨兵: 已停止，本次运行卡顿 1 次，最长单次 (\\d+)ms$"_qs).match(stops[0]);
    QVERIFY2(stop.hasMatch(), qPrintable(stops[0]));
    QVERIFY(stop.captured(1).toInt() >= stall.captured(1).toInt());
}

void tst_UiStallWatchdog::stallAfterAnIdleSpellIsReported()
{
    const QString stallPrefix = u"UI卡顿哨兵: 主线程无响应 "_qs;
    UiStallWatchdog::Start(UiStallWatchdog::Options{20ms, 150, {}});
    // With nothing to do the UI thread lets the probe rest.
    QTRY_VERIFY(UiStallWatchdog::IsResting());

    // Work that arrives as an event and then blocks, until the probe noticed.
    const LogWatch log;
    QTimer::singleShot(0, [&log, &stallPrefix] {
        const QDeadlineTimer deadline(10s);
        while (!log.Contains({}, stallPrefix) && !deadline.hasExpired())
            QThread::msleep(5);
    });
    QTRY_VERIFY_WITH_TIMEOUT(log.Contains({}, stallPrefix), 15000);
    UiStallWatchdog::Stop();

    const QStringList stalls = LinesStartingWith(log, stallPrefix);
    QCOMPARE(stalls.size(), 1);
    QVERIFY2(stalls[0].contains(u"（仍在持续）"_qs), qPrintable(stalls[0]));
}

QTEST_GUILESS_MAIN(tst_UiStallWatchdog)
#include "tst_UiStallWatchdog.moc"
