#include "longscroll/LongScrollPeriodicTimer.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace Ostrane::LongScroll {
namespace {

using Clock = std::chrono::steady_clock;

// One thread keeps the time and hands each due call to the global pool.
class PoolTimer final : public LongScrollPeriodicTimer
{
public:
    explicit PoolTimer(std::function<void()> callback)
        : m_callback(std::move(callback))
        , m_thread([this] { Run(); })
    {}

    ~PoolTimer() override
    {
        {
            const std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
        std::unique_lock guard(m_lock);
        m_idle.wait(guard, [this] { return m_inFlight == 0; });
    }

    void Change(int dueMs, int periodMs) override
    {
        {
            const std::lock_guard guard(m_lock);
            if (dueMs < 0)
                m_due.reset();
            else
                m_due = Clock::now() + std::chrono::milliseconds(dueMs);
            m_periodMs = periodMs;
        }
        m_changed.notify_all();
    }

private:
    void Run()
    {
        std::unique_lock guard(m_lock);
        while (!m_ending) {
            if (!m_due) {
                m_changed.wait(guard);
                continue;
            }
            if (Clock::now() < *m_due) {
                m_changed.wait_until(guard, *m_due);
                continue;
            }
            m_due = m_periodMs < 0 ? std::nullopt : std::optional(Clock::now() + std::chrono::milliseconds(m_periodMs));
            ++m_inFlight;
            QThreadPool::globalInstance()->start([this] {
                try {
                    m_callback();
                } catch (...) {
                }
                const std::lock_guard done(m_lock);
                if (--m_inFlight == 0)
                    m_idle.notify_all();
            });
        }
    }

    std::function<void()> m_callback;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::condition_variable m_idle;
    std::optional<Clock::time_point> m_due;
    int m_periodMs = Infinite;
    int m_inFlight = 0;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<LongScrollPeriodicTimer> LongScrollPeriodicTimer::CreateOnPool(std::function<void()> callback)
{
    return std::make_unique<PoolTimer>(std::move(callback));
}

} // namespace Ostrane::LongScroll
