#include "windows/capture/OverlayClock.h"

#include <QTimer>

#include <chrono>

namespace Ostrane::Windows {
namespace {

class SystemClock final : public OverlayClock
{
public:
    std::unique_ptr<QObject> After(int ms, std::function<void()> fn) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(fn));
        timer->start(ms);
        return timer;
    }
};

} // namespace

qint64 OverlayClock::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<OverlayClock> OverlayClock::System()
{
    static const std::shared_ptr<OverlayClock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace Ostrane::Windows
