#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <stop_token>

namespace Ostrane::Core {

// Fires a stop source once a wait of the given clock runs out; letting go of
// it first ends the wait and fires nothing.
class StopDeadline
{
public:
    // A wait that ends early, with OperationCanceledError, when the token fires.
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    StopDeadline(const Delay& wait, std::chrono::milliseconds span, std::stop_source target);
    ~StopDeadline();
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

private:
    static QCoro::Task<void> Watch(Delay wait, std::chrono::milliseconds span, std::stop_token stop,
                                   std::stop_source target);

    std::stop_source m_stop;
};

} // namespace Ostrane::Core
