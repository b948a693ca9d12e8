#include "core/diagnostics/RepeatingWorkerTimer.h"

#include <QThread>

namespace Ostrane::Core {

RepeatingWorkerTimer::RepeatingWorkerTimer(const QString& threadName, std::chrono::milliseconds interval,
                                           std::function<void()> tick)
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

void RepeatingWorkerTimer::Run()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now() + m_interval;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_until(lock, next, [this] { return m_stopping; })) {
        lock.unlock();
        m_tick();
        lock.lock();
        next += m_interval;
        const auto now = Clock::now();
        if (next <= now)
            next = now + m_interval;
    }
}

} // namespace Ostrane::Core
