#include "core/deps/DownloadSlot.h"

#include <QPromise>

#include <algorithm>
#include <functional>
#include <optional>

namespace Ostrane::Core {

struct DownloadSlot::Waiter
{
    QPromise<bool> Promise;
    // Set once, with the slot's mutex held: granted or withdrawn.
    bool Settled = false;
    std::optional<std::stop_callback<std::function<void()>>> OnCancel;
};

QFuture<bool> DownloadSlot::AcquireAsync(std::stop_token cancel)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->Promise.start();
    QFuture<bool> future = waiter->Promise.future();
    {
        QMutexLocker lock(&m_mutex);
        if (!m_taken && m_waiters.empty()) {
            m_taken = true;
            waiter->Settled = true;
            waiter->Promise.addResult(true);
            waiter->Promise.finish();
            return future;
        }
        m_waiters.push_back(waiter);
    }
    // Registered outside the mutex: a token that already fired runs this at once.
    const std::weak_ptr<Waiter> weak = waiter;
    waiter->OnCancel.emplace(std::move(cancel), [this, weak] {
        if (const auto alive = weak.lock())
            Withdraw(alive);
    });
    return future;
}

void DownloadSlot::Withdraw(const std::shared_ptr<Waiter>& waiter)
{
    QMutexLocker lock(&m_mutex);
    if (waiter->Settled)
        return;
    waiter->Settled = true;
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
    waiter->Promise.addResult(false);
    waiter->Promise.finish();
}

void DownloadSlot::Release()
{
    QMutexLocker lock(&m_mutex);
    while (!m_waiters.empty()) {
        const std::shared_ptr<Waiter> next = m_waiters.front();
        m_waiters.pop_front();
        if (next->Settled)
            continue;
        next->Settled = true;
        next->Promise.addResult(true);
        next->Promise.finish();
        return;
    }
    m_taken = false;
}

} // namespace Ostrane::Core
