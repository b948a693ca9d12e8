#include "core/capture/detection/DetectionEvent.h"

#include <QTest>

#include <atomic>
#include <future>
#include <thread>

using Ostrane::Core::Capture::DetectionEvent;

class tst_DetectionEvent : public QObject
{
    Q_OBJECT

private slots:
    // The owner of a removed handler may go right after Remove: a raise
    // that another thread has in flight ends first.
    void removeWaitsForARaiseInFlight()
    {
        DetectionEvent<int> event;
        std::promise<void> entered;
        std::atomic_bool removing = false;
        std::atomic_bool handlerDone = false;
        const int token = event.Add([&](int) {
            entered.set_value();
            while (!removing.load())
                std::this_thread::yield();
            // Still busy for a while after the removal began.
            for (int i = 0; i < 10'000; ++i)
                std::this_thread::yield();
            handlerDone = true;
        });
        std::thread raiser([&] { event.Raise([](const QString&) {}, 1); });
        entered.get_future().wait();
        removing = true;
        event.Remove(token);
        const bool doneAtReturn = handlerDone.load();
        raiser.join();
        QVERIFY(doneAtReturn);

        // Removed: the next raise calls nothing.
        handlerDone = false;
        event.Raise([](const QString&) {}, 2);
        QVERIFY(!handlerDone);
    }

    // A handler that removes itself does not wait for its own raise.
    void handlerRemovesItself()
    {
        DetectionEvent<int> event;
        int token = 0;
        int calls = 0;
        token = event.Add([&](int) {
            ++calls;
            event.Remove(token);
        });
        event.Raise([](const QString&) {}, 1);
        event.Raise([](const QString&) {}, 2);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(tst_DetectionEvent)
#include "tst_DetectionEvent.moc"
