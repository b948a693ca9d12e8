#include "windows/saved/SavedNotificationCountdown.h"

#include <QTest>

using namespace std::chrono_literals;
using Ostrane::Windows::SavedNotificationCountdown;

namespace {

struct ManualClock
{
    std::chrono::milliseconds Now{100000};
    SavedNotificationCountdown::Clock Get()
    {
        return [this] { return Now; };
    }
};

} // namespace

class tst_SavedNotificationCountdown : public QObject
{
    Q_OBJECT

private slots:
    void closesAtTheDeadline();
    void hoverKeepsTheRemainingTime();
    void resumeAfterThePausedDeadlineGivesOneTick();
    void pauseAndResumeOnlyChangeTheirOwnState();
};

void tst_SavedNotificationCountdown::closesAtTheDeadline()
{
    ManualClock clock;
    SavedNotificationCountdown countdown(clock.Get());
    countdown.Start(3s);
    clock.Now += 2999ms;
    QVERIFY(!countdown.Tick());
    QVERIFY(countdown.IsRunning());
    clock.Now += 1ms;
    QVERIFY(countdown.Tick());
    QVERIFY(!countdown.IsRunning());
    QVERIFY(!countdown.Tick());
}

void tst_SavedNotificationCountdown::hoverKeepsTheRemainingTime()
{
    // Pointer in 1 s after opening, out 10 s later: closes 2 s after leaving.
    ManualClock clock;
    SavedNotificationCountdown countdown(clock.Get());
    countdown.Start(3s);
    clock.Now += 1s;
    countdown.Pause();
    QCOMPARE(countdown.Remaining(), 2000ms);
    clock.Now += 10s;
    QVERIFY(!countdown.Tick());
    countdown.Resume();
    clock.Now += 1999ms;
    QVERIFY(!countdown.Tick());
    clock.Now += 1ms;
    QVERIFY(countdown.Tick());
}

void tst_SavedNotificationCountdown::resumeAfterThePausedDeadlineGivesOneTick()
{
    ManualClock clock;
    SavedNotificationCountdown countdown(clock.Get());
    countdown.Start(3s);
    clock.Now += 3100ms; // the deadline passed between two ticks
    countdown.Pause();
    QCOMPARE(countdown.Remaining(), 0ms);
    clock.Now += 5s;
    countdown.Resume();
    QCOMPARE(countdown.Remaining(), SavedNotificationCountdown::TickInterval);
    clock.Now += 199ms;
    QVERIFY(!countdown.Tick());
    clock.Now += 1ms;
    QVERIFY(countdown.Tick());
}

void tst_SavedNotificationCountdown::pauseAndResumeOnlyChangeTheirOwnState()
{
    ManualClock clock;
    SavedNotificationCountdown countdown(clock.Get());
    countdown.Start(3s);
    const auto deadline = countdown.Deadline();
    clock.Now += 1s;
    countdown.Resume(); // already running: the deadline stays
    QCOMPARE(countdown.Deadline(), deadline);
    countdown.Pause();
    clock.Now += 1s;
    countdown.Pause(); // already paused: the remaining time stays
    QCOMPARE(countdown.Remaining(), 2000ms);
}

QTEST_APPLESS_MAIN(tst_SavedNotificationCountdown)
#include "tst_SavedNotificationCountdown.moc"
