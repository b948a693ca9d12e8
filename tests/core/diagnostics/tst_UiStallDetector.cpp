#include "core/diagnostics/UiStallDetector.h"
#include "core/diagnostics/UiStallWatchdog.h"
#include "platform/messaging/UiDispatcher.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <atomic>

using namespace std::chrono_literals;
using Ostrane::Core::UiStallDetector;
using Ostrane::Core::UiStallWatchdog;
using Tamrix::Test::LogWatch;

namespace {

// A clock the test moves by hand; starts away from 0, which marks "nothing pending".
struct ManualClock
{
    std::shared_ptr<std::atomic<qint64>> Ns = std::make_shared<std::atomic<qint64>>(1'000'000'000);

    UiStallDetector::Clock Reader() const
    {
        return [ns = Ns] { return std::chrono::nanoseconds(ns->load()); };
    }
    void Advance(std::chrono::milliseconds by) const { Ns->fetch_add(std::chrono::nanoseconds(by).count()); }
};

// Runs the heartbeats the UI thread has queued.
void RunUiThread()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class tst_UiStallDetector : public QObject
{
    Q_OBJECT

private slots:
    void stalls_data();
    void stalls();
    void failedPostIsNoStall();
    void restsWhileTheUiThreadIsIdle_data();
    void restsWhileTheUiThreadIsIdle();
    void startAndStopLines();
};

// Steps: "p" probe, "u" let the UI thread run, a number: milliseconds pass.
void tst_UiStallDetector::stalls_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<double>("worst");

    QTest::newRow("blocked 1.2 s: reported once while it lasts")
        << QStringList{u"p"_qs, u"500"_qs, u"p"_qs, u"500"_qs, u"p"_qs, u"200"_qs, u"u"_qs}
        << QStringList{u"UI卡顿哨兵: 主线程无响应 500ms（仍在持续），本次运行第 1 次，"_qs} << 1200.0;
    QTest::newRow("heartbeat 300 ms late between probes")
        << QStringList{u"p"_qs, u"300"_qs, u"u"_qs}
        << QStringList{u"UI卡顿哨兵: 主线程无响应 300ms（已恢复），本次运行第 1 次，"_qs} << 300.0;
    QTest::newRow("below the threshold: no line, worst still raised")
        << QStringList{u"p"_qs, u"199"_qs, u"u"_qs, u"p"_qs, u"20"_qs, u"u"_qs} << QStringList{} << 199.0;
    QTest::newRow("exactly the threshold")
        << QStringList{u"p"_qs, u"200"_qs, u"u"_qs}
        << QStringList{u"UI卡顿哨兵: 主线程无响应 200ms（已恢复），本次运行第 1 次，"_qs} << 200.0;
    QTest::newRow("one heartbeat pending at a time")
        << QStringList{u"p"_qs, u"100"_qs, u"p"_qs, u"150"_qs, u"u"_qs}
        << QStringList{u"UI卡顿哨兵: 主线程无响应 250ms（已恢复），本次运行第 1 次，"_qs} << 250.0;
    QTest::newRow("two stalls are counted")
        << QStringList{u"p"_qs, u"300"_qs, u"u"_qs, u"p"_qs, u"500"_qs, u"p"_qs, u"100"_qs, u"u"_qs}
        << QStringList{u"UI卡顿哨兵: 主线程无响应 300ms（已恢复），本次运行第 1 次，"_qs,
                       u"UI卡顿哨兵: 主线程无响应 500ms（仍在持续），本次运行第 2 次，"_qs}
        << 600.0;
}

void tst_UiStallDetector::stalls()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, warnings);
    QFETCH(double, worst);

    const ManualClock clock;
    const auto detector = UiStallDetector::Create(200, clock.Reader(), [](std::function<void()> work) {
        return Ostrane::Platform::UiDispatcher::Post(Ostrane::Platform::UiDispatcher::Priority::Default,
                                                     std::move(work));
    });
    const LogWatch log;
    for (const QString& step : steps) {
        if (step == u"p"_qs)
            detector->Probe();
        else if (step == u"u"_qs)
            RunUiThread();
        else
            clock.Advance(std::chrono::milliseconds(step.toInt()));
    }

    const QStringList lines = log.Messages(u"WARN"_qs);
    QCOMPARE(lines.size(), warnings.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].startsWith(warnings[i]), qPrintable(lines[i]));
        const QString memory = lines[i].mid(warnings[i].size());
        QVERIFY2(QRegularExpression(u"^(gc0=\\d+ gc1=\\d+ gc2=\\d+ lo=\\d+\\.\\dMB ws=\\d+MB|gc=unavailable)$"_qs)
                     .match(memory)
                     .hasMatch(),
                 qPrintable(memory));
    }
    QCOMPARE(detector->StallCount(), warnings.size());
    QCOMPARE(detector->WorstDelayMs(), worst);
}

void tst_UiStallDetector::failedPostIsNoStall()
{
    const ManualClock clock;
    int posts = 0;
    const auto detector = UiStallDetector::Create(200, clock.Reader(), [&posts](std::function<void()>) {
        ++posts;
        return false;
    });
    const LogWatch log;
    detector->Probe();
    clock.Advance(1000ms);
    detector->Probe();
    QCOMPARE(posts, 2);
    QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
}

// Steps: "p" probe, "u" let the UI thread run, "e" one event on the UI thread.
void tst_UiStallDetector::restsWhileTheUiThreadIsIdle_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("posts");
    QTest::addColumn<int>("wakes");
    QTest::addColumn<bool>("resting");

    QTest::newRow("first probe posts") << true << QStringList{u"p"_qs} << 1 << 0 << false;
    QTest::newRow("pending heartbeat keeps probing") << true << QStringList{u"p"_qs, u"p"_qs} << 1 << 0 << false;
    QTest::newRow("answered and idle: rests")
        << true << QStringList{u"p"_qs, u"u"_qs, u"p"_qs, u"p"_qs} << 1 << 0 << true;
    QTest::newRow("an event since the answer: probes on")
        << true << QStringList{u"p"_qs, u"u"_qs, u"e"_qs, u"p"_qs} << 2 << 0 << false;
    QTest::newRow("the next event wakes a resting probe once")
        << true << QStringList{u"p"_qs, u"u"_qs, u"p"_qs, u"e"_qs, u"e"_qs, u"p"_qs} << 2 << 1 << false;
    QTest::newRow("without tracking it never rests")
        << false << QStringList{u"p"_qs, u"u"_qs, u"p"_qs} << 2 << 0 << false;
}

void tst_UiStallDetector::restsWhileTheUiThreadIsIdle()
{
    QFETCH(bool, tracking);
    QFETCH(QStringList, steps);
    QFETCH(int, posts);
    QFETCH(int, wakes);
    QFETCH(bool, resting);

    const ManualClock clock;
    int posted = 0;
    const auto detector = UiStallDetector::Create(200, clock.Reader(), [&posted](std::function<void()> work) {
        ++posted;
        return Ostrane::Platform::UiDispatcher::Post(Ostrane::Platform::UiDispatcher::Priority::Default,
                                                     std::move(work));
    });
    if (tracking)
        detector->TrackUiActivity();
    int woken = 0;
    for (const QString& step : std::as_const(steps)) {
        if (step == u"p"_qs) {
            const bool probing = detector->Probe();
            QCOMPARE(probing, !detector->IsResting());
        } else if (step == u"u"_qs)
            RunUiThread();
        else
            woken += detector->NoteUiEvent() ? 1 : 0;
    }
    RunUiThread();
    QCOMPARE(posted, posts);
    QCOMPARE(woken, wakes);
    QCOMPARE(detector->IsResting(), resting);
}

void tst_UiStallDetector::startAndStopLines()
{
    const ManualClock clock; // frozen: every heartbeat takes 0 ms
    const LogWatch log;
    UiStallWatchdog::Start(UiStallWatchdog::Options{UiStallWatchdog::DefaultProbeInterval,
                                                    UiStallWatchdog::DefaultStallThresholdMs, clock.Reader()});
    UiStallWatchdog::Start(); // already running: no second line
    QVERIFY(UiStallWatchdog::IsRunning());
    UiStallWatchdog::Stop();
    UiStallWatchdog::Stop();
    QVERIFY(!UiStallWatchdog::IsRunning());

    QCOMPARE(log.Lines(), (QStringList{u"INFO UI卡顿哨兵: 已启动（探测间隔 500ms，阈值 200ms）"_qs,
                                       u"INFO UI卡顿哨兵: 已停止，本次运行卡顿 0 次，最长单次 0ms"_qs}));
}

QTEST_GUILESS_MAIN(tst_UiStallDetector)
#include "tst_UiStallDetector.moc"
