#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>

namespace Ostrane::Core::CloudSync {

class CloudOperationSemaphore;

// The permit of a CloudOperationSemaphore while its holder runs; given back
// when the lease is destroyed or disposed, once.
class OperationLease
{
public:
    OperationLease() = default;
    OperationLease(OperationLease&& other) noexcept;
    OperationLease& operator=(OperationLease&& other) noexcept;
    OperationLease(const OperationLease&) = delete;
    OperationLease& operator=(const OperationLease&) = delete;
    ~OperationLease();

    // Gives the permit back now.
    void Dispose();
    bool Holds() const { return m_semaphore != nullptr; }

private:
    friend class CloudOperationSemaphore;
    explicit OperationLease(CloudOperationSemaphore* semaphore)
        : m_semaphore(semaphore)
    {}

    CloudOperationSemaphore* m_semaphore = nullptr;
};

// One permit, handed out first come, first served, to coroutines that wait
// for it without blocking their thread. A waiter resumes through its own
// thread's event loop, never inside the releasing call; on a thread without
// one it resumes in the release. Not re-entrant: a holder that enters again
// waits for itself.
class CloudOperationSemaphore
{
public:
    class Wait
    {
    public:
        explicit Wait(CloudOperationSemaphore& semaphore)
            : m_semaphore(semaphore)
        {}
        bool await_ready() { return m_semaphore.TryTake(); }
        bool await_suspend(std::coroutine_handle<> handle) { return m_semaphore.Enqueue(handle); }
        OperationLease await_resume() { return OperationLease(&m_semaphore); }

    private:
        CloudOperationSemaphore& m_semaphore;
    };

    CloudOperationSemaphore() = default;
    CloudOperationSemaphore(const CloudOperationSemaphore&) = delete;
    CloudOperationSemaphore& operator=(const CloudOperationSemaphore&) = delete;

    // co_await it for an OperationLease.
    Wait Enter() { return Wait(*this); }

    bool IsHeld() const;
    int WaitingCount() const;

private:
    friend class OperationLease;

    struct Waiter
    {
        std::coroutine_handle<> Handle;
        QPointer<QObject> Dispatcher;
        bool HasDispatcher = false;
    };

    bool TryTake();
    // False when the permit was free after all: the caller goes on at once.
    bool Enqueue(std::coroutine_handle<> handle);
    void Release();

    mutable QMutex m_lock;
    bool m_held = false;
    std::deque<Waiter> m_waiters;
};

} // namespace Ostrane::Core::CloudSync
