#pragma once

#include "core/capture/detection/DetectionScheduler.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Ostrane::Core::Capture {

// Timers on the steady clock: one thread waits for the next deadline and
// hands due tasks to the global thread pool. Pending tasks are dropped when
// it is destroyed.
class SystemDetectionScheduler final : public DetectionScheduler
{
public:
    static constexpr const char* ThreadName = "Ostrane.DetectTimer";

    SystemDetectionScheduler();
    ~SystemDetectionScheduler() override;
    SystemDetectionScheduler(const SystemDetectionScheduler&) = delete;
    SystemDetectionScheduler& operator=(const SystemDetectionScheduler&) = delete;

    qint64 NowMs() const override;
    void Schedule(int delayMs, std::function<void()> task) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::multimap<TimePoint, std::function<void()>> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Ostrane::Core::Capture
