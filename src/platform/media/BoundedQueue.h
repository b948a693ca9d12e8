#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>

namespace Ostrane::Platform {

// A first-in-first-out hand-over between threads that holds at most Capacity
// items: a writer waits while it is full, until there is room, its token is
// cancelled or the queue is completed.
template<typename T> class BoundedQueue
{
public:
    explicit BoundedQueue(std::size_t capacity)
        : m_capacity(capacity == 0 ? 1 : capacity)
    {}

    std::size_t Capacity() const { return m_capacity; }

    // False when the token was cancelled or the queue completed first; the
    // item is then left with the caller.
    bool Push(T& item, std::stop_token token)
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait(lock, token, [&] { return m_completed || m_items.size() < m_capacity; }))
            return false;
        if (m_completed)
            return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    std::optional<T> TryTake()
    {
        std::lock_guard lock(m_lock);
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        m_changed.notify_all();
        return item;
    }

    // What read makes of the oldest item, which stays queued; none when the
    // queue is empty. Unlike a take it wakes no waiting writer.
    template<typename Read> auto ReadFront(Read&& read) const -> std::optional<std::invoke_result_t<Read&, const T&>>
    {
        std::lock_guard lock(m_lock);
        if (m_items.empty())
            return std::nullopt;
        return read(m_items.front());
    }

    // Waits for an item; none once the queue is completed and empty or the
    // token was cancelled.
    std::optional<T> Take(std::stop_token token)
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait(lock, token, [&] { return m_completed || !m_items.empty(); }))
            return std::nullopt;
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        m_changed.notify_all();
        return item;
    }

    // No more writes; waiting writers give up, readers drain what is left.
    void Complete()
    {
        std::lock_guard lock(m_lock);
        m_completed = true;
        m_changed.notify_all();
    }

    bool IsCompleted() const
    {
        std::lock_guard lock(m_lock);
        return m_completed;
    }

    std::size_t Count() const
    {
        std::lock_guard lock(m_lock);
        return m_items.size();
    }

private:
    const std::size_t m_capacity;
    mutable std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::deque<T> m_items;
    bool m_completed = false;
};

} // namespace Ostrane::Platform
