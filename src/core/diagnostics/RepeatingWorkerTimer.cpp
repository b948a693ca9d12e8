#include "core/diagnostics/RepeatingWorkerTimer.h"

#include <QThread>

namespace Ostrane::Core {

RepeatingWorkerTimer::RepeatingWorkerTimer(const QString& threadName, std::chrono::milliseconds interval,
                                           std::function<bool()> tick)
    : m_interval(std::max(interval, std::chrono::milliseconds(1)))
    , m_tick(std::move(tick))
    , m_thread(QThread::create([this] { Run(); }))
{
    m_thread->setObjectName(threadName); // becomes the native thread name
    m_thread->start();
}

RepeatingWorkerTimer::~RepeatingWorkerTimer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void RepeatingWorkerTimer::Resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_resumeRequested = true;
    }
    m_wake.notify_all();
}

void RepeatingWorkerTimer::Run()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + m_interval;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_until(lock, next, [this] { return m_stopping; })) {
        lock.unlock();
        bool goOn = m_tick();
        lock.lock();
        while (!goOn) {
            m_wake.wait(lock, [this] { return m_stopping || m_resumeRequested; });
            if (m_stopping)
                return;
            m_resumeRequested = false;
            lock.unlock();
            goOn = m_tick();
            lock.lock();
        }
        m_resumeRequested = false; // the tick ran, so the request is met
        next += m_interval;
        const auto now = Clock::now();
        if (next <= now)
            next = now + m_interval;
    }
}

} // namespace Ostrane::Core
