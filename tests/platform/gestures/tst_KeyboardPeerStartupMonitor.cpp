#include "platform/gestures/KeyboardPeerStartupMonitor.h"

#include <QTest>

#include <atomic>

using Ostrane::Platform::KeyboardPeerStartupMonitor;

namespace {

struct Peers
{
    QList<qint64> Ids;
    qint64 Now = 10'000;
};

std::unique_ptr<KeyboardPeerStartupMonitor> MakeMonitor(Peers& peers)
{
    return std::make_unique<KeyboardPeerStartupMonitor>([&peers] { return peers.Ids; }, [&peers] { return peers.Now; });
}

} // namespace

class tst_KeyboardPeerStartupMonitor : public QObject
{
    Q_OBJECT

private slots:
    void newPeerAsksOnceAfterItSettles()
    {
        Peers peers{{40}};
        auto monitor = MakeMonitor(peers);
        monitor->Observe({40}, 10'000);
        QCOMPARE(monitor->ReadyRequest(20'000), 0u);

        monitor->Observe({40, 41}, 10'000);
        QCOMPARE(monitor->ReadyRequest(11'999), 0u);
        const quint64 request = monitor->ReadyRequest(12'000);
        QVERIFY(request != 0);

        // The same peers again ask for nothing new.
        monitor->Observe({40, 41}, 12'500);
        QCOMPARE(monitor->ReadyRequest(12'500), request);
        monitor->Complete(request + 1);
        QCOMPARE(monitor->ReadyRequest(12'500), request);
        monitor->Complete(request);
        QCOMPARE(monitor->ReadyRequest(12'500), 0u);
    }

    void lastPeerLeavingDropsTheRequest()
    {
        Peers peers;
        auto monitor = MakeMonitor(peers);
        monitor->Observe({7}, 0);
        monitor->Observe({}, 500);
        QCOMPARE(monitor->ReadyRequest(5'000), 0u);
    }

    void pollsOnlyWhileEnabled()
    {
        Peers peers{{1}};
        auto monitor = MakeMonitor(peers);
        peers.Ids = {1, 2};
        monitor->Poll();
        QCOMPARE(monitor->ReadyRequest(50'000), 0u);

        // Enabling polls at once, on the monitor's timer.
        monitor->Configure(true);
        QTRY_VERIFY(monitor->ReadyRequest(peers.Now + KeyboardPeerStartupMonitor::SettleMs) != 0);

        monitor->Configure(false);
        QCOMPARE(monitor->ReadyRequest(50'000), 0u);
        monitor->Dispose();
        peers.Ids = {1, 2, 3};
        monitor->Poll();
        QCOMPARE(monitor->ReadyRequest(50'000), 0u);
    }

    void failingReaderIsIgnored()
    {
        std::atomic<bool> fail = true;
        KeyboardPeerStartupMonitor monitor(
            [&fail]() -> QList<qint64> {
                if (fail)
                    throw std::runtime_error("no processes");
                return {9};
            },
            [] { return qint64(0); });
        monitor.Configure(true);
        fail = false;
        QTRY_VERIFY(monitor.ReadyRequest(KeyboardPeerStartupMonitor::SettleMs) != 0);
        monitor.Dispose();
    }

    void readsNoPeersHere() { QVERIFY(KeyboardPeerStartupMonitor::ReadPeers().isEmpty()); }
};

QTEST_GUILESS_MAIN(tst_KeyboardPeerStartupMonitor)
#include "tst_KeyboardPeerStartupMonitor.moc"
