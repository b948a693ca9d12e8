#include "platform/accessibility/AccessibilityWorker.h"

#include <pthread.h>

namespace Ostrane::Platform::Accessibility {

namespace {
constexpr auto IdleInterval = std::chrono::milliseconds(100);
}

AccessibilityWorker::AccessibilityWorker(std::function<void()> idle)
    : m_queue(std::make_shared<Queue>())
{
    m_queue->Idle = std::move(idle);
    m_thread = std::thread([queue = m_queue] { Run(queue); });
}

AccessibilityWorker::~AccessibilityWorker()
{
    {
        const std::lock_guard guard(m_queue->Lock);
        m_queue->Stopping = true;
    }
    m_queue->Changed.notify_all();
    if (IsWorkerThread())
        m_thread.detach();
    else
        m_thread.join();
}

bool AccessibilityWorker::IsWorkerThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void AccessibilityWorker::Post(std::function<void()> work, Lane lane)
{
    {
        const std::lock_guard guard(m_queue->Lock);
        (lane == Lane::Background ? m_queue->Background : m_queue->Normal).push_back(std::move(work));
    }
    m_queue->Changed.notify_all();
}

void AccessibilityWorker::Run(const std::shared_ptr<Queue>& queue)
{
    // The kernel keeps 15 characters of a thread name.
    ::pthread_setname_np(::pthread_self(), std::string(ThreadName).substr(0, 15).c_str());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(queue->Lock);
            queue->Changed.wait_for(lock, IdleInterval, [&] {
                return queue->Stopping || !queue->Normal.empty() || !queue->Background.empty();
            });
            if (!queue->Normal.empty()) {
                work = std::move(queue->Normal.front());
                queue->Normal.pop_front();
            } else if (!queue->Background.empty()) {
                work = std::move(queue->Background.front());
                queue->Background.pop_front();
            } else if (queue->Stopping) {
                return;
            }
        }
        if (work) {
            try {
                work();
            } catch (...) {
                // One failed call never stops the thread.
            }
            // What the work captured goes here, not while the next waits.
            work = nullptr;
        }
        if (queue->Idle)
            queue->Idle();
    }
}

} // namespace Ostrane::Platform::Accessibility
