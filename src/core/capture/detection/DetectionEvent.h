#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Ostrane::Core::Capture {

// A list of handlers that any thread may raise while others add or remove:
// the list is replaced whole by compare-and-swap, and a raise walks the list
// it read.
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
    }

    void Clear()
    {
        Update([](List& list) { list.clear(); });
    }

    // Each handler in turn; onFailure gets what one threw.
    template<class OnFailure> void Raise(OnFailure onFailure, Args... args) const
    {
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
};

} // namespace Ostrane::Core::Capture
