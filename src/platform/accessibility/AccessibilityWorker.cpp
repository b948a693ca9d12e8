#include "platform/accessibility/AccessibilityWorker.h"

#include <pthread.h>

namespace Ostrane::Platform::Accessibility {

namespace {
constexpr auto IdleInterval = std::chrono::milliseconds(100);
}

AccessibilityWorker::AccessibilityWorker(std::function<void()> idle)
    : m_idle(std::move(idle))
    , m_thread(&AccessibilityWorker::Run, this)
{}

AccessibilityWorker::~AccessibilityWorker()
{
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool AccessibilityWorker::IsWorkerThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void AccessibilityWorker::Post(std::function<void()> work, Lane lane)
{
    {
        const std::lock_guard guard(m_lock);
        (lane == Lane::Background ? m_background : m_queue).push_back(std::move(work));
    }
    m_changed.notify_all();
}

void AccessibilityWorker::Run()
{
    // The kernel keeps 15 characters of a thread name.
    ::pthread_setname_np(::pthread_self(), std::string(ThreadName).substr(0, 15).c_str());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait_for(lock, IdleInterval,
                               [this] { return m_stopping || !m_queue.empty() || !m_background.empty(); });
            if (!m_queue.empty()) {
                work = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (!m_background.empty()) {
                work = std::move(m_background.front());
                m_background.pop_front();
            } else if (m_stopping) {
                return;
            }
        }
        if (work) {
            try {
                work();
            } catch (...) {
                // One failed call never stops the thread.
            }
        }
        if (m_idle)
            m_idle();
    }
}

} // namespace Ostrane::Platform::Accessibility
