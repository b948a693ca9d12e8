#include "FakeAccessibleWorld.h"
#include "FakeElementDetector.h"
#include "ManualDetectionScheduler.h"
#include "core/capture/detection/FastMsaaWorker.h"
#include "platform/accessibility/AutomationInstance.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <mutex>

using namespace Ostrane::Core::Capture;
using namespace Tamrix::Test;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::Accessibility::AutomationInstance;

namespace {

constexpr int GenerousMs = 20'000;

// The chains a worker raised, with their points.
struct Raised
{
    std::mutex Lock;
    QList<std::optional<ElementChain>> Chains;
    QList<QPoint> Points;

    void Watch(FastMsaaWorker& worker)
    {
        worker.ElementChanged().Add([this](const std::optional<ElementChain>& chain, const QPoint& point) {
            const std::lock_guard guard(Lock);
            Chains.append(chain);
            Points.append(point);
        });
    }

    int Count()
    {
        const std::lock_guard guard(Lock);
        return int(Chains.size());
    }
};

QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

} // namespace

class tst_FastMsaaWorker : public QObject
{
    Q_OBJECT

private slots:
    void movesDuringTheThrottleCollapseIntoTheLast()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        auto detector = std::make_shared<FakeElementDetector>(clock);
        detector->SetChain(ElementChain{QRect(0, 0, 50, 50)});
        FastMsaaWorker worker(detector, clock);
        worker.Start();
        QTRY_VERIFY_WITH_TIMEOUT(ThreadNames().contains(QStringLiteral("Ostrane.FastMsa")), GenerousMs);

        worker.NotifyPointerMoved(QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 1, GenerousMs);
        worker.NotifyPointerMoved(QPoint(13, 10));
        // The worker waits out the rest of its 10 ms on a timer.
        QVERIFY(clock->WaitForPending(1));
        clock->Advance(3);
        worker.NotifyPointerMoved(QPoint(16, 10));
        clock->Advance(7);
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 2, GenerousMs);
        QCOMPARE(detector->Points(), (QList<QPoint>{QPoint(10, 10), QPoint(16, 10)}));
        worker.Dispose();
    }

    void onlyChangedChainsAreRaised()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        auto detector = std::make_shared<FakeElementDetector>(clock);
        FastMsaaWorker worker(detector, clock);
        Raised raised;
        raised.Watch(worker);
        worker.Start();
        const ElementChain chain{QRect(0, 0, 50, 50)};
        detector->SetChain(chain);
        // The clock moves only once the worker waits out its throttle: moved
        // earlier, it could land before the worker reads the end time of its
        // last detection and leave the next point waiting on a timer that
        // never comes due.
        const auto detectAfterThrottle = [&](QPoint point, bool force) {
            worker.NotifyPointerMoved(point, force);
            if (!clock->WaitForPending(1))
                return false;
            clock->Advance(FastMsaaWorker::ThrottleMs);
            return true;
        };
        worker.NotifyPointerMoved(QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 1, GenerousMs);
        for (int i = 1; i < 3; ++i) {
            QVERIFY(detectAfterThrottle(QPoint(10 + i, 10), false));
            QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), i + 1, GenerousMs);
        }
        // A forced point raises the same chain again.
        QVERIFY(detectAfterThrottle(QPoint(12, 10), true));
        QTRY_COMPARE_WITH_TIMEOUT(raised.Count(), 2, GenerousMs);
        detector->SetChain(std::nullopt);
        QVERIFY(detectAfterThrottle(QPoint(400, 400), false));
        QTRY_COMPARE_WITH_TIMEOUT(raised.Count(), 3, GenerousMs);
        const std::lock_guard guard(raised.Lock);
        QCOMPARE(raised.Chains, (QList<std::optional<ElementChain>>{chain, chain, std::nullopt}));
        QCOMPARE(raised.Points.last(), QPoint(400, 400));
    }

    void readyTreeReprobesTheRestingPointer()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        FakeAccessibleWorld world(clock);
        constexpr NativeHandle window = 0x500001;
        const QRect bounds(100, 100, 400, 300);
        world.AddWindow(window, bounds, FlatTree(bounds, 9));
        auto automation = std::make_shared<AutomationInstance>(world.Source());
        ElementDetector::Environment environment;
        environment.Automation = [automation] { return automation; };
        environment.ListWindows = [&] { return world.Windows(); };
        environment.WindowBounds = [&](NativeHandle handle) { return world.Bounds(handle); };
        environment.Scheduler = clock;
        auto worker = std::make_unique<FastMsaaWorker>(std::make_shared<ElementDetector>(environment), clock);
        Raised raised;
        raised.Watch(*worker);
        worker->Start();
        worker->NotifyPointerMoved(QPoint(101, 101));
        QTRY_COMPARE_WITH_TIMEOUT(raised.Count(), 1, GenerousMs);
        // The cold tree fills at the first activation attempt.
        clock->RunDue();
        QVERIFY(clock->WaitForPending(1));
        world.SetTree(window, FlatTree(bounds, 12));
        clock->Advance(ElementDetector::ActivationRetryMs);
        QTRY_COMPARE_WITH_TIMEOUT(raised.Count(), 2, GenerousMs);
        {
            const std::lock_guard guard(raised.Lock);
            QCOMPARE(raised.Chains, (QList<std::optional<ElementChain>>{ElementChain{bounds},
                                                                        ElementChain{QRect(100, 100, 3, 3), bounds}}));
        }
        worker.reset();
        QTRY_COMPARE_WITH_TIMEOUT(world.LiveWindowNodes(), 0, GenerousMs);
        automation.reset();
    }

    void stopLeavesABusyThreadAndCannotRestart()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        auto detector = std::make_shared<FakeElementDetector>(clock);
        auto worker = std::make_unique<FastMsaaWorker>(detector, clock);
        worker->Start();
        detector->Hold();
        worker->NotifyPointerMoved(QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 1, GenerousMs);
        // The detection is still running: Stop gives up waiting, and the
        // thread keeps what it uses.
        worker->Stop();
        worker->Start();
        worker->NotifyPointerMoved(QPoint(20, 20));
        worker.reset();
        detector->Release();
        QCOMPARE(detector->Points(), QList<QPoint>{QPoint(10, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(!ThreadNames().contains(QStringLiteral("Ostrane.FastMsa")), GenerousMs);
    }

    void pauseDropsThePendingPoint()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        auto detector = std::make_shared<FakeElementDetector>(clock);
        FastMsaaWorker worker(detector, clock);
        worker.Start();
        worker.NotifyPointerMoved(QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 1, GenerousMs);
        worker.NotifyPointerMoved(QPoint(13, 10));
        QVERIFY(clock->WaitForPending(1));
        worker.SetPaused(true);
        clock->Advance(FastMsaaWorker::ThrottleMs);
        worker.SetPaused(false);
        worker.NotifyPointerMoved(QPoint(30, 30));
        QTRY_COMPARE_WITH_TIMEOUT(detector->Points().size(), 2, GenerousMs);
        QCOMPARE(detector->Points().last(), QPoint(30, 30));
    }
};

QTEST_GUILESS_MAIN(tst_FastMsaaWorker)
#include "tst_FastMsaaWorker.moc"
