#include "core/cloudsync/CloudOperationSemaphore.h"

#include <QAbstractEventDispatcher>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace Ostrane::Core::CloudSync {

OperationLease::OperationLease(OperationLease&& other) noexcept
    : m_semaphore(std::exchange(other.m_semaphore, nullptr))
{}

OperationLease& OperationLease::operator=(OperationLease&& other) noexcept
{
    if (this != &other) {
        Dispose();
        m_semaphore = std::exchange(other.m_semaphore, nullptr);
    }
    return *this;
}

OperationLease::~OperationLease()
{
    Dispose();
}

void OperationLease::Dispose()
{
    if (CloudOperationSemaphore* semaphore = std::exchange(m_semaphore, nullptr))
        semaphore->Release();
}

bool CloudOperationSemaphore::IsHeld() const
{
    QMutexLocker locker(&m_lock);
    return m_held;
}

int CloudOperationSemaphore::WaitingCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_waiters.size());
}

bool CloudOperationSemaphore::TryTake()
{
    QMutexLocker locker(&m_lock);
    // Queued waiters come first, even when the permit is free for a moment.
    if (m_held || !m_waiters.empty())
        return false;
    m_held = true;
    return true;
}

bool CloudOperationSemaphore::Enqueue(std::coroutine_handle<> handle)
{
    QMutexLocker locker(&m_lock);
    if (!m_held && m_waiters.empty()) {
        m_held = true;
        return false;
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    m_waiters.push_back({handle, dispatcher, dispatcher != nullptr});
    return true;
}

void CloudOperationSemaphore::Release()
{
    QMutexLocker locker(&m_lock);
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // The permit passes straight to the first waiter.
    const Waiter next = m_waiters.front();
    m_waiters.pop_front();
    locker.unlock();
    if (!next.HasDispatcher) {
        next.Handle.resume();
        return;
    }
    if (next.Dispatcher) {
        QMetaObject::invokeMethod(
            next.Dispatcher.data(), [handle = next.Handle] { handle.resume(); }, Qt::QueuedConnection);
        return;
    }
    // Its thread ended while it waited: it can never run, so the permit goes on.
    Release();
}

} // namespace Ostrane::Core::CloudSync
