#include "core/ai/StopDeadline.h"

namespace Ostrane::Core {

StopDeadline::StopDeadline(const Delay& wait, std::chrono::milliseconds span, std::stop_source target)
{
    [[maybe_unused]] QCoro::Task<void> watching = Watch(wait, span, m_stop.get_token(), std::move(target));
}

StopDeadline::~StopDeadline()
{
    m_stop.request_stop();
}

QCoro::Task<void> StopDeadline::Watch(Delay wait, std::chrono::milliseconds span, std::stop_token stop,
                                      std::stop_source target)
{
    try {
        co_await wait(span, stop);
    } catch (...) {
        co_return;
    }
    if (!stop.stop_requested())
        target.request_stop();
}

} // namespace Ostrane::Core
