#include "platform/x11/PumpTimers.h"

#include <QTest>

using Ostrane::Platform::X11::PumpTimers;
using namespace std::chrono_literals;

class tst_PumpTimers : public QObject
{
    Q_OBJECT

private slots:
    void timeoutFollowsEarliestTimer_data();
    void timeoutFollowsEarliestTimer();
    void dueTimersFireOnceAndMoveOn();
    void restartAndKill();
};

void tst_PumpTimers::timeoutFollowsEarliestTimer_data()
{
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<int>("secondMs");
    QTest::addColumn<int>("elapsedUs");
    QTest::addColumn<int>("expected");

    QTest::newRow("none") << -1 << -1 << 0 << -1;
    QTest::newRow("one timer, just set") << 100 << -1 << 0 << 100;
    QTest::newRow("earliest of two") << 100 << 30 << 0 << 30;
    QTest::newRow("part of a millisecond rounds up") << 100 << -1 << 99'500 << 1;
    QTest::newRow("due") << 100 << -1 << 100'000 << 0;
    QTest::newRow("overdue") << 100 << -1 << 250'000 << 0;
    QTest::newRow("below the minimum is raised to 10 ms") << 1 << -1 << 0 << 10;
    QTest::newRow("zero interval too") << 0 << -1 << 0 << 10;
}

void tst_PumpTimers::timeoutFollowsEarliestTimer()
{
    QFETCH(int, firstMs);
    QFETCH(int, secondMs);
    QFETCH(int, elapsedUs);
    QFETCH(int, expected);

    const auto start = PumpTimers::Clock::time_point{} + 1h;
    PumpTimers timers;
    if (firstMs >= 0)
        timers.Set(82, std::chrono::milliseconds(firstMs), start);
    if (secondMs >= 0)
        timers.Set(83, std::chrono::milliseconds(secondMs), start);
    QCOMPARE(timers.TimeoutMs(start + std::chrono::microseconds(elapsedUs)), expected);
}

void tst_PumpTimers::dueTimersFireOnceAndMoveOn()
{
    const auto start = PumpTimers::Clock::time_point{} + 1h;
    PumpTimers timers;
    timers.Set(82, 100ms, start);
    timers.Set(83, 40ms, start);

    QVERIFY(timers.TakeDue(start + 39ms).isEmpty());
    QCOMPARE(timers.TakeDue(start + 40ms), QList<quintptr>{83});
    // Far behind: each fires once, earliest due first (83 at 80 ms, 82 at
    // 100 ms), then an interval from now.
    QCOMPARE(timers.TakeDue(start + 1000ms), (QList<quintptr>{83, 82}));
    QCOMPARE(timers.TimeoutMs(start + 1000ms), 40);
    QCOMPARE(timers.TakeDue(start + 1040ms), QList<quintptr>{83});
    QCOMPARE(timers.TakeDue(start + 1100ms), (QList<quintptr>{83, 82}));
}

void tst_PumpTimers::restartAndKill()
{
    const auto start = PumpTimers::Clock::time_point{} + 1h;
    PumpTimers timers;
    timers.Set(82, 100ms, start);
    timers.Set(82, 300ms, start + 50ms); // same id: replaced, not doubled
    QVERIFY(timers.TakeDue(start + 100ms).isEmpty());
    QCOMPARE(timers.TakeDue(start + 350ms), QList<quintptr>{82});

    QVERIFY(timers.Kill(82));
    QVERIFY(!timers.Kill(82));
    QCOMPARE(timers.TimeoutMs(start + 400ms), -1);
}

QTEST_GUILESS_MAIN(tst_PumpTimers)
#include "tst_PumpTimers.moc"
