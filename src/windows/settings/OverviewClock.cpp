#include "windows/settings/OverviewClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace Ostrane::Windows {
namespace {

class SystemOverviewClock final : public OverviewClock
{
public:
    SystemOverviewClock() { m_steady.start(); }

    QDateTime Now() const override
    {
        const QDateTime local = QDateTime::currentDateTime();
        return local.toOffsetFromUtc(local.offsetFromUtc());
    }

    qint64 SteadyMs() const override { return m_steady.elapsed(); }

    std::unique_ptr<QObject> Every(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(interval);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
        timer->start();
        return timer;
    }

private:
    QElapsedTimer m_steady;
};

} // namespace

std::shared_ptr<OverviewClock> OverviewClock::System()
{
    static const std::shared_ptr<OverviewClock> clock = std::make_shared<SystemOverviewClock>();
    return clock;
}

} // namespace Ostrane::Windows
