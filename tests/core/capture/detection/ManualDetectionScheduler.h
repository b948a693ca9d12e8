#pragma once

#include "core/capture/detection/DetectionScheduler.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace Tamrix::Test {

// A clock that moves only when the test says so. Due tasks run on the
// thread that advances it, in time order, tasks they schedule inside the
// span included.
class ManualDetectionScheduler final : public Ostrane::Core::Capture::DetectionScheduler
{
public:
    explicit ManualDetectionScheduler(qint64 startMs = 100'000)
        : m_now(startMs)
    {}

    qint64 NowMs() const override
    {
        const std::lock_guard guard(m_lock);
        return m_now;
    }

    void Schedule(int delayMs, std::function<void()> task) override
    {
        {
            const std::lock_guard guard(m_lock);
            m_pending.emplace(m_now + std::max(0, delayMs), std::move(task));
        }
        m_changed.notify_all();
    }

    void Advance(qint64 ms)
    {
        qint64 target = 0;
        {
            const std::lock_guard guard(m_lock);
            target = m_now + ms;
        }
        for (;;) {
            std::function<void()> task;
            {
                const std::lock_guard guard(m_lock);
                if (m_pending.empty() || m_pending.begin()->first > target) {
                    m_now = std::max(m_now, target);
                    return;
                }
                m_now = std::max(m_now, m_pending.begin()->first);
                task = std::move(m_pending.begin()->second);
                m_pending.erase(m_pending.begin());
            }
            task();
        }
    }

    // Runs what is due now.
    void RunDue() { Advance(0); }

    // Moves the clock without running anything (time a call takes).
    void Elapse(qint64 ms)
    {
        const std::lock_guard guard(m_lock);
        m_now += ms;
    }

    int PendingCount() const
    {
        const std::lock_guard guard(m_lock);
        return int(m_pending.size());
    }

    // Waits until at least count tasks are pending.
    bool WaitForPending(int count, int timeoutMs = 20'000)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return int(m_pending.size()) >= count; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    qint64 m_now;
    std::multimap<qint64, std::function<void()>> m_pending;
};

} // namespace Tamrix::Test
