#include "platform/accessibility/AccessibilityWorker.h"

#include <QStringList>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace Ostrane::Platform::Accessibility;

namespace {

// What ran on the worker, in order; the first item can be held.
struct Journal
{
    std::mutex Lock;
    std::condition_variable Changed;
    QStringList Ran;
    bool Held = true;

    void Record(const QString& name)
    {
        const std::lock_guard guard(Lock);
        Ran.append(name);
        Changed.notify_all();
    }

    void WaitFor(int count)
    {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [&] { return Ran.size() >= count; });
    }
};

} // namespace

class tst_AccessibilityWorker : public QObject
{
    Q_OBJECT

private slots:
    void backgroundWorkWaitsForOtherWork()
    {
        Journal journal;
        {
            AccessibilityWorker worker;
            worker.Post([&] {
                journal.Record(QStringLiteral("busy"));
                std::unique_lock lock(journal.Lock);
                journal.Changed.wait(lock, [&] { return !journal.Held; });
            });
            journal.WaitFor(1);
            worker.Post([&] { journal.Record(QStringLiteral("prewarm 1")); }, AccessibilityWorker::Lane::Background);
            worker.Post([&] { journal.Record(QStringLiteral("prewarm 2")); }, AccessibilityWorker::Lane::Background);
            worker.Post([&] { journal.Record(QStringLiteral("detection")); });
            {
                const std::lock_guard guard(journal.Lock);
                journal.Held = false;
                journal.Changed.notify_all();
            }
        }
        QCOMPARE(journal.Ran, (QStringList{QStringLiteral("busy"), QStringLiteral("detection"),
                                           QStringLiteral("prewarm 1"), QStringLiteral("prewarm 2")}));
    }

    void lastReferenceDroppedOnItsOwnThread()
    {
        Journal journal;
        auto worker = std::make_shared<AccessibilityWorker>();
        std::weak_ptr<AccessibilityWorker> weak = worker;
        // The queued work holds the last reference once the test lets go.
        worker->Post([&journal, keep = worker]() mutable {
            {
                std::unique_lock lock(journal.Lock);
                journal.Changed.wait(lock, [&] { return !journal.Held; });
            }
            journal.Record(QStringLiteral("first"));
            keep.reset();
        });
        worker->Post([&journal] { journal.Record(QStringLiteral("after")); });
        worker.reset();
        {
            const std::lock_guard guard(journal.Lock);
            journal.Held = false;
            journal.Changed.notify_all();
        }
        // The work queued behind still runs after the worker went away.
        journal.WaitFor(2);
        QVERIFY(weak.expired());
        QCOMPARE(journal.Ran, (QStringList{QStringLiteral("first"), QStringLiteral("after")}));
    }
};

QTEST_GUILESS_MAIN(tst_AccessibilityWorker)
#include "tst_AccessibilityWorker.moc"
