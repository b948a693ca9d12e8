#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Ostrane::Platform::Accessibility {

// The one thread ("Ostrane.AccessibilityWorker") that calls the
// accessibility library, which is not thread-safe. Work waits in two queues:
// background work runs only when no other work waits. Between items, and
// every 100 ms when idle, the idle function runs.
class AccessibilityWorker
{
public:
    enum class Lane
    {
        Normal,
        Background,
    };

    explicit AccessibilityWorker(std::function<void()> idle = {});
    // Runs what is queued, then ends the thread; waits for it unless called
    // on the thread itself (a last reference dropped by queued work).
    ~AccessibilityWorker();
    AccessibilityWorker(const AccessibilityWorker&) = delete;
    AccessibilityWorker& operator=(const AccessibilityWorker&) = delete;

    static constexpr const char* ThreadName = "Ostrane.AccessibilityWorker";

    bool IsWorkerThread() const;
    void Post(std::function<void()> work, Lane lane = Lane::Normal);

    // Runs func on the thread and returns its result; none when it has not
    // finished within timeoutMs (it still runs, its result is dropped) or it
    // threw. On the worker thread it runs inline.
    template<class T> std::optional<T> Invoke(std::function<T()> func, int timeoutMs);

private:
    // Shared with the thread, which may outlive the worker object.
    struct Queue
    {
        std::function<void()> Idle;
        std::mutex Lock;
        std::condition_variable Changed;
        std::deque<std::function<void()>> Normal;
        std::deque<std::function<void()>> Background;
        bool Stopping = false;
    };

    static void Run(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> m_queue;
    std::thread m_thread;
};

template<class T> std::optional<T> AccessibilityWorker::Invoke(std::function<T()> func, int timeoutMs)
{
    if (IsWorkerThread()) {
        try {
            return func();
        } catch (...) {
            return std::nullopt;
        }
    }
    struct Call
    {
        std::mutex Lock;
        std::condition_variable Done;
        std::optional<T> Result;
        bool Finished = false;
    };
    auto call = std::make_shared<Call>();
    Post([call, func = std::move(func)] {
        std::optional<T> result;
        try {
            result = func();
        } catch (...) {
        }
        const std::lock_guard guard(call->Lock);
        call->Result = std::move(result);
        call->Finished = true;
        call->Done.notify_all();
    });
    std::unique_lock lock(call->Lock);
    if (!call->Done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return call->Finished; }))
        return std::nullopt;
    return std::move(call->Result);
}

} // namespace Ostrane::Platform::Accessibility
