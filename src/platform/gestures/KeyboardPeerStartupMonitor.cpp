#include "platform/gestures/KeyboardPeerStartupMonitor.h"

#include "platform/gestures/MouseActionGesture.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace Ostrane::Platform {

KeyboardPeerStartupMonitor::KeyboardPeerStartupMonitor(PeerReader peerReader, Clock clock)
    : m_peerReader(peerReader ? std::move(peerReader) : PeerReader(&KeyboardPeerStartupMonitor::ReadPeers))
    , m_clock(clock ? std::move(clock) : Clock(&MouseActionGesture::SteadyNow))
{
    try {
        const QList<qint64> peers = m_peerReader();
        m_known = QSet<qint64>(peers.begin(), peers.end());
    } catch (...) {
        // The first poll reads them again.
    }
}

KeyboardPeerStartupMonitor::~KeyboardPeerStartupMonitor()
{
    Dispose();
}

void KeyboardPeerStartupMonitor::Configure(bool enabled)
{
    std::unique_lock lock(m_lock);
    if (m_disposed || m_enabled == enabled)
        return;
    m_enabled = enabled;
    ++m_generation;
    if (!enabled) {
        m_pending = 0;
        StopTimer(lock);
        return;
    }
    if (!m_timer.joinable()) {
        m_timerRunning = true;
        m_timer = std::thread([this] { RunTimer(); });
    }
}

quint64 KeyboardPeerStartupMonitor::ReadyRequest(qint64 now) const
{
    const std::lock_guard guard(m_lock);
    if (m_disposed || m_pending == 0 || now < m_readyTime)
        return 0;
    return m_pending;
}

void KeyboardPeerStartupMonitor::Complete(quint64 request)
{
    const std::lock_guard guard(m_lock);
    if (m_pending == request)
        m_pending = 0;
}

void KeyboardPeerStartupMonitor::Dispose()
{
    std::unique_lock lock(m_lock);
    if (m_disposed)
        return;
    m_disposed = true;
    m_pending = 0;
    StopTimer(lock);
}

bool KeyboardPeerStartupMonitor::IsEnabled() const
{
    const std::lock_guard guard(m_lock);
    return m_enabled;
}

void KeyboardPeerStartupMonitor::Poll()
{
    quint64 generation = 0;
    {
        const std::lock_guard guard(m_lock);
        if (!m_enabled || m_disposed || m_polling)
            return;
        m_polling = true;
        generation = m_generation;
    }
    try {
        const QList<qint64> peers = m_peerReader();
        const qint64 now = m_clock();
        const std::lock_guard guard(m_lock);
        if (m_enabled && !m_disposed && m_generation == generation)
            ObserveLocked(peers, now);
    } catch (...) {
        // The next poll tries again.
    }
    const std::lock_guard guard(m_lock);
    m_polling = false;
}

void KeyboardPeerStartupMonitor::Observe(const QList<qint64>& peers, qint64 now)
{
    const std::lock_guard guard(m_lock);
    ObserveLocked(peers, now);
}

void KeyboardPeerStartupMonitor::ObserveLocked(const QList<qint64>& peers, qint64 now)
{
    if (m_disposed)
        return;
    const bool anyNew = std::any_of(peers.begin(), peers.end(), [&](qint64 id) { return !m_known.contains(id); });
    if (anyNew) {
        m_pending = ++m_requestCounter;
        m_readyTime = now + SettleMs;
    }
    if (peers.isEmpty())
        m_pending = 0;
    m_known = QSet<qint64>(peers.begin(), peers.end());
}

QList<qint64> KeyboardPeerStartupMonitor::ReadPeers()
{
    QList<qint64> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Velonta")
            ids.append(pid);
    }
    return ids;
}

void KeyboardPeerStartupMonitor::RunTimer()
{
    std::unique_lock lock(m_lock);
    while (m_timerRunning) {
        lock.unlock();
        Poll();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(PollIntervalMs), [this] { return !m_timerRunning; });
    }
}

void KeyboardPeerStartupMonitor::StopTimer(std::unique_lock<std::mutex>& lock)
{
    m_timerRunning = false;
    m_wake.notify_all();
    if (!m_timer.joinable())
        return;
    std::thread timer = std::move(m_timer);
    lock.unlock();
    if (timer.get_id() == std::this_thread::get_id())
        timer.detach();
    else
        timer.join();
    lock.lock();
}

} // namespace Ostrane::Platform
