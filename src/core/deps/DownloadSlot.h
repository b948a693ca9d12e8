#pragma once

#include <QFuture>
#include <QMutex>

#include <deque>
#include <memory>
#include <stop_token>

namespace Ostrane::Core {

// An asynchronous semaphore of one that grants waiters in the order they
// came. Any thread may acquire and release.
class DownloadSlot
{
public:
    DownloadSlot() = default;
    DownloadSlot(const DownloadSlot&) = delete;
    DownloadSlot& operator=(const DownloadSlot&) = delete;

    // True once the slot is the caller's; false when the token fired first.
    QFuture<bool> AcquireAsync(std::stop_token cancel);
    // Hands the slot to the next waiter, or frees it.
    void Release();

private:
    struct Waiter;

    void Withdraw(const std::shared_ptr<Waiter>& waiter);

    QMutex m_mutex;
    bool m_taken = false;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace Ostrane::Core
