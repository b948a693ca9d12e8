#include "core/deps/DownloadSlot.h"

#include <QTest>

using Ostrane::Core::DownloadSlot;

class tst_DownloadSlot : public QObject
{
    Q_OBJECT

private slots:
    void grantsInArrivalOrder();
    void aCancelledWaiterLeavesTheQueue();
    void aTokenThatAlreadyFired();
};

void tst_DownloadSlot::grantsInArrivalOrder()
{
    DownloadSlot slot;
    QFuture<bool> first = slot.AcquireAsync({});
    QFuture<bool> second = slot.AcquireAsync({});
    QFuture<bool> third = slot.AcquireAsync({});
    QVERIFY(first.isFinished() && first.result());
    QVERIFY(!second.isFinished() && !third.isFinished());
    slot.Release();
    QVERIFY(second.isFinished() && second.result());
    QVERIFY(!third.isFinished());
    slot.Release();
    QVERIFY(third.isFinished() && third.result());
    slot.Release();
    QFuture<bool> again = slot.AcquireAsync({});
    QVERIFY(again.isFinished() && again.result());
}

void tst_DownloadSlot::aCancelledWaiterLeavesTheQueue()
{
    DownloadSlot slot;
    QFuture<bool> holder = slot.AcquireAsync({});
    std::stop_source cancel;
    QFuture<bool> cancelled = slot.AcquireAsync(cancel.get_token());
    QFuture<bool> next = slot.AcquireAsync({});
    cancel.request_stop();
    QVERIFY(cancelled.isFinished());
    QVERIFY(!cancelled.result());
    QVERIFY(!next.isFinished());
    slot.Release();
    QVERIFY(next.isFinished() && next.result());
    // Firing after the grant changes nothing.
    std::stop_source late;
    slot.Release();
    QFuture<bool> granted = slot.AcquireAsync(late.get_token());
    late.request_stop();
    QVERIFY(granted.result());
}

void tst_DownloadSlot::aTokenThatAlreadyFired()
{
    DownloadSlot slot;
    QFuture<bool> holder = slot.AcquireAsync({});
    std::stop_source cancel;
    cancel.request_stop();
    QFuture<bool> refused = slot.AcquireAsync(cancel.get_token());
    QVERIFY(refused.isFinished());
    QVERIFY(!refused.result());
    slot.Release();
    QFuture<bool> free = slot.AcquireAsync({});
    QVERIFY(free.isFinished() && free.result());
}

QTEST_APPLESS_MAIN(tst_DownloadSlot)
#include "tst_DownloadSlot.moc"
