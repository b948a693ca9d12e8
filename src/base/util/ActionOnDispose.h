#pragma once

#include <functional>
#include <utility>

namespace Ostrane::Core {

// Runs its action once: at Dispose or at destruction, whichever comes first.
class ActionOnDispose
{
public:
    explicit ActionOnDispose(std::function<void()> action)
        : m_action(std::move(action))
    {}
    ~ActionOnDispose() { Dispose(); }
    ActionOnDispose(const ActionOnDispose&) = delete;
    ActionOnDispose& operator=(const ActionOnDispose&) = delete;

    void Dispose()
    {
        if (std::function<void()> action = std::exchange(m_action, {}))
            action();
    }

private:
    std::function<void()> m_action;
};

} // namespace Ostrane::Core
