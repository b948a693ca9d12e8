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
// never bunched. A tick that returns false pauses the timer: the thread
// sleeps until Resume, then ticks at once and goes on at its rate.
// Destruction stops the thread and waits for a running tick.
class RepeatingWorkerTimer
{
public:
    RepeatingWorkerTimer(const QString& threadName, std::chrono::milliseconds interval, std::function<bool()> tick);
    ~RepeatingWorkerTimer();

    RepeatingWorkerTimer(const RepeatingWorkerTimer&) = delete;
    RepeatingWorkerTimer& operator=(const RepeatingWorkerTimer&) = delete;

    // Any thread; also ends a pause that the running tick is about to ask for.
    void Resume();

private:
    void Run();

    const std::chrono::milliseconds m_interval;
    const std::function<bool()> m_tick;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_resumeRequested = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace Ostrane::Core
