#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Ostrane::Core::Capture {

// A list of handlers that any thread may raise while others add or remove:
// the list is replaced whole by compare-and-swap, and a raise walks the list
// it read. Remove returns once no raise of another thread is in flight, so
// the removed handler's owner may go right after it.
template<class... Args> class DetectionEvent
{
public:
    using Handler = std::function<void(Args...)>;

    // A token for Remove.
    int Add(Handler handler)
    {
        const int token = m_nextToken.fetch_add(1) + 1;
        Update([&](List& list) { list.emplace_back(token, handler); });
        return token;
    }

    void Remove(int token)
    {
        Update([&](List& list) { std::erase_if(list, [token](const auto& entry) { return entry.first == token; }); });
        // A raise of this thread (a handler removing itself) is not waited for.
        const int own = static_cast<int>(std::count(t_raising.begin(), t_raising.end(), this));
        std::unique_lock lock(m_flightLock);
        m_flightEnded.wait(lock, [&] { return m_inFlight <= own; });
    }

    void Clear()
    {
        Update([](List& list) { list.clear(); });
    }

    // Each handler in turn; onFailure gets what one threw.
    template<class OnFailure> void Raise(OnFailure onFailure, Args... args) const
    {
        const RaiseInFlight flight(*this);
        const std::shared_ptr<const List> list = m_handlers.load();
        if (!list)
            return;
        for (const auto& entry : *list) {
            try {
                entry.second(args...);
            } catch (const std::exception& error) {
                onFailure(QString::fromLocal8Bit(error.what()));
            } catch (...) {
                onFailure(QStringLiteral("unknown error"));
            }
        }
    }

private:
    using List = std::vector<std::pair<int, Handler>>;

    // Counts a raise from before it reads the list to after its last handler.
    class RaiseInFlight
    {
    public:
        explicit RaiseInFlight(const DetectionEvent& event)
            : m_event(event)
        {
            {
                const std::lock_guard guard(m_event.m_flightLock);
                ++m_event.m_inFlight;
            }
            t_raising.push_back(&m_event);
        }
        ~RaiseInFlight()
        {
            t_raising.erase(std::find(t_raising.begin(), t_raising.end(), &m_event));
            {
                const std::lock_guard guard(m_event.m_flightLock);
                --m_event.m_inFlight;
            }
            m_event.m_flightEnded.notify_all();
        }
        RaiseInFlight(const RaiseInFlight&) = delete;
        RaiseInFlight& operator=(const RaiseInFlight&) = delete;

    private:
        const DetectionEvent& m_event;
    };

    template<class Change> void Update(Change change)
    {
        std::shared_ptr<const List> current = m_handlers.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            change(*next);
            if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                return;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_handlers;
    std::atomic<int> m_nextToken{0};
    mutable std::mutex m_flightLock;
    mutable std::condition_variable m_flightEnded;
    mutable int m_inFlight = 0;
    // The events whose raise runs on this thread, innermost last.
    static inline thread_local std::vector<const DetectionEvent*> t_raising;
};

} // namespace Ostrane::Core::Capture
