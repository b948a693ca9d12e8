#include "core/capture/detection/SystemDetectionScheduler.h"

#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace Ostrane::Core::Capture;

namespace {

// What ran, in order, with the clock's time.
struct Journal
{
    std::mutex Lock;
    std::condition_variable Changed;
    QList<int> Ran;
    QList<qint64> At;

    void Record(int id, qint64 now)
    {
        const std::lock_guard guard(Lock);
        Ran.append(id);
        At.append(now);
        Changed.notify_all();
    }

    bool WaitFor(int count)
    {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(20), [&] { return Ran.size() >= count; });
    }
};

} // namespace

class tst_SystemDetectionScheduler : public QObject
{
    Q_OBJECT

private slots:
    void tasksRunByTheirDeadlines()
    {
        SystemDetectionScheduler scheduler;
        Journal journal;
        const qint64 start = scheduler.NowMs();
        for (const int delay : {30, 0, 10, 20})
            scheduler.Schedule(delay, [&, delay] { journal.Record(delay, scheduler.NowMs()); });
        QVERIFY(journal.WaitFor(4));
        const std::lock_guard guard(journal.Lock);
        // Pool threads may start them out of order; none starts early.
        QList<int> ran = journal.Ran;
        std::sort(ran.begin(), ran.end());
        QCOMPARE(ran, (QList<int>{0, 10, 20, 30}));
        for (int i = 0; i < journal.Ran.size(); ++i)
            QVERIFY(journal.At[i] - start >= journal.Ran[i]);
    }

    void pendingTasksAreDroppedWithTheScheduler()
    {
        Journal journal;
        {
            SystemDetectionScheduler scheduler;
            scheduler.Schedule(60'000, [&] { journal.Record(1, 0); });
        }
        // Something scheduled afterwards on another scheduler runs; the
        // dropped task never did.
        SystemDetectionScheduler other;
        other.Schedule(0, [&] { journal.Record(2, 0); });
        QVERIFY(journal.WaitFor(1));
        const std::lock_guard guard(journal.Lock);
        QCOMPARE(journal.Ran, QList<int>{2});
    }

    void oneProcessScheduler()
    {
        QCOMPARE(DetectionScheduler::System(), DetectionScheduler::System());
        QVERIFY(DetectionScheduler::System());
    }
};

QTEST_GUILESS_MAIN(tst_SystemDetectionScheduler)
#include "tst_SystemDetectionScheduler.moc"
