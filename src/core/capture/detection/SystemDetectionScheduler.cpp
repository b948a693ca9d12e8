#include "core/capture/detection/SystemDetectionScheduler.h"

#include <QThreadPool>

#include <pthread.h>

#include <string>

namespace Ostrane::Core::Capture {
namespace {

void StartOnPool(std::function<void()> task)
{
    QThreadPool::globalInstance()->start([task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A detection task logs its own failures; nothing may escape the pool.
        }
    });
}

} // namespace

std::shared_ptr<DetectionScheduler> DetectionScheduler::System()
{
    // Never destroyed: tasks of a capture may still be pending at exit, and
    // the thread must not be joined from a static destructor.
    static auto* const instance = new std::shared_ptr<DetectionScheduler>(std::make_shared<SystemDetectionScheduler>());
    return *instance;
}

SystemDetectionScheduler::SystemDetectionScheduler()
    : m_thread(&SystemDetectionScheduler::Run, this)
{}

SystemDetectionScheduler::~SystemDetectionScheduler()
{
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
        m_pending.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

qint64 SystemDetectionScheduler::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemDetectionScheduler::Schedule(int delayMs, std::function<void()> task)
{
    if (!task)
        return;
    if (delayMs <= 0) {
        StartOnPool(std::move(task));
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        if (m_stopping)
            return;
        m_pending.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), std::move(task));
    }
    m_changed.notify_all();
}

void SystemDetectionScheduler::Run()
{
    // The kernel keeps 15 characters of a thread name.
    ::pthread_setname_np(::pthread_self(), std::string(ThreadName).substr(0, 15).c_str());
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_pending.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const TimePoint next = m_pending.begin()->first;
        if (std::chrono::steady_clock::now() < next) {
            m_changed.wait_until(lock, next);
            continue;
        }
        std::function<void()> task = std::move(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
        lock.unlock();
        StartOnPool(std::move(task));
        lock.lock();
    }
}

} // namespace Ostrane::Core::Capture
