#pragma once

#include <QList>
#include <QSet>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Ostrane::Platform {

// Notices new processes of the peer launcher that shares the lead keys, so
// that the input service can re-install its keyboard hook once and stay
// ahead of the peer's. Polls on a timer thread every second while enabled; a
// new peer asks for a re-install two seconds after it was seen.
class KeyboardPeerStartupMonitor
{
public:
    using PeerReader = std::function<QList<qint64>()>;
    using Clock = std::function<qint64()>;

    static constexpr int PollIntervalMs = 1000;
    static constexpr qint64 SettleMs = 2000;

    explicit KeyboardPeerStartupMonitor(PeerReader peerReader = {}, Clock clock = {});
    ~KeyboardPeerStartupMonitor();
    KeyboardPeerStartupMonitor(const KeyboardPeerStartupMonitor&) = delete;
    KeyboardPeerStartupMonitor& operator=(const KeyboardPeerStartupMonitor&) = delete;

    void Configure(bool enabled);
    // The pending request once now has reached its ready time, else 0.
    quint64 ReadyRequest(qint64 now) const;
    void Complete(quint64 request);
    void Dispose();

    // One poll, as the timer runs it.
    void Poll();
    void Observe(const QList<qint64>& peers, qint64 now);
    bool IsEnabled() const;
    qint64 Now() const { return m_clock(); }

    // Ids of the running processes named "Velonta".
    static QList<qint64> ReadPeers();

private:
    void ObserveLocked(const QList<qint64>& peers, qint64 now);
    void RunTimer();
    void StopTimer(std::unique_lock<std::mutex>& lock);

    PeerReader m_peerReader;
    Clock m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_timer;
    bool m_timerRunning = false;
    QSet<qint64> m_known;
    quint64 m_generation = 0;
    quint64 m_requestCounter = 0;
    quint64 m_pending = 0;
    qint64 m_readyTime = 0;
    bool m_enabled = false;
    bool m_disposed = false;
    bool m_polling = false;
};

} // namespace Ostrane::Platform
