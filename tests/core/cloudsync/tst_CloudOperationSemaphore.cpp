#include "core/cloudsync/CloudOperationSemaphore.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <array>
#include <vector>

using Ostrane::Core::CloudSync::CloudOperationSemaphore;
using Ostrane::Core::CloudSync::OperationLease;

class tst_CloudOperationSemaphore : public QObject
{
    Q_OBJECT

private slots:
    void waitersGetThePermitInTurn();
    void aWaiterResumesOnItsOwnThread();
};

void tst_CloudOperationSemaphore::waitersGetThePermitInTurn()
{
    CloudOperationSemaphore semaphore;
    std::vector<int> order;
    std::array<OperationLease, 3> leases;
    const auto enter = [&](int n) -> QCoro::Task<> {
        leases[size_t(n)] = co_await semaphore.Enter();
        order.push_back(n);
    };
    QCoro::Task<> first = enter(0);
    QCoro::Task<> second = enter(1);
    QCoro::Task<> third = enter(2);
    QCOMPARE(order, std::vector<int>{0});
    QCOMPARE(semaphore.WaitingCount(), 2);

    leases[0].Dispose();
    // The next holder runs from the event loop, not inside the release.
    QCOMPARE(order, std::vector<int>{0});
    QVERIFY(semaphore.IsHeld());
    QCoro::waitFor(second);
    QCOMPARE(order, (std::vector<int>{0, 1}));
    QCOMPARE(semaphore.WaitingCount(), 1);

    leases[1] = OperationLease();
    QCoro::waitFor(third);
    QCOMPARE(order, (std::vector<int>{0, 1, 2}));
    leases[2].Dispose();
    leases[2].Dispose(); // a second dispose gives back nothing more
    QVERIFY(!semaphore.IsHeld());

    // Free again: taken at once.
    QCoro::Task<> again = enter(0);
    QCOMPARE(order.back(), 0);
    QVERIFY(semaphore.IsHeld());
    leases[0].Dispose();
    QVERIFY(!semaphore.IsHeld());
    Q_UNUSED(first);
}

void tst_CloudOperationSemaphore::aWaiterResumesOnItsOwnThread()
{
    CloudOperationSemaphore semaphore;
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);

    OperationLease held;
    const auto take = [&]() -> QCoro::Task<> { held = co_await semaphore.Enter(); };
    QCoro::waitFor(take());
    QSemaphore resumed;
    QThread* resumedOn = nullptr;
    OperationLease workerLease;
    std::optional<QCoro::Task<>> waiting;
    const auto wait = [&]() -> QCoro::Task<> {
        workerLease = co_await semaphore.Enter();
        resumedOn = QThread::currentThread();
        resumed.release();
    };
    QMetaObject::invokeMethod(
        &context, [&] { waiting.emplace(wait()); }, Qt::BlockingQueuedConnection);
    QCOMPARE(semaphore.WaitingCount(), 1);

    held.Dispose();
    QVERIFY(resumed.tryAcquire(1, 30000));
    QCOMPARE(resumedOn, &worker);
    workerLease.Dispose();
    QVERIFY(!semaphore.IsHeld());
    QMetaObject::invokeMethod(
        &context, [&] { waiting.reset(); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

QTEST_GUILESS_MAIN(tst_CloudOperationSemaphore)
#include "tst_CloudOperationSemaphore.moc"
