#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace Ostrane::Core {

// Calls a function on a worker thread of its own at a fixed rate, the first
// time one interval after construction. Ticks that fall behind are skipped,
// never bunched. Destruction stops the thread and waits for a running tick.
class RepeatingWorkerTimer
{
public:
    RepeatingWorkerTimer(const QString& threadName, std::chrono::milliseconds interval, std::function<void()> tick);
    ~RepeatingWorkerTimer();

    RepeatingWorkerTimer(const RepeatingWorkerTimer&) = delete;
    RepeatingWorkerTimer& operator=(const RepeatingWorkerTimer&) = delete;

private:
    void Run();

    const std::chrono::milliseconds m_interval;
    const std::function<void()> m_tick;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace Ostrane::Core
