#include "core/diagnostics/UiStallWatchdog.h"

#include "core/diagnostics/RepeatingWorkerTimer.h"
#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "platform/messaging/UiDispatcher.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <memory>

namespace Ostrane::Core {
namespace {

struct WatchdogState
{
    QMutex Lock;
    std::shared_ptr<UiStallDetector> Detector;
    std::unique_ptr<RepeatingWorkerTimer> Timer;
};

WatchdogState& State()
{
    static WatchdogState state;
    return state;
}

std::chrono::nanoseconds SteadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

QString WholeMs(double ms)
{
    return QString::number(RoundHalfEven(ms), 'f', 0);
}

// The heartbeat waits behind ordinary UI work, as a stalled thread would.
bool PostHeartbeat(std::function<void()> work)
{
    return Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, std::move(work));
}

} // namespace

void UiStallWatchdog::Start()
{
    Start(Options{DefaultProbeInterval, DefaultStallThresholdMs, {}});
}

void UiStallWatchdog::Start(const Options& options)
{
    WatchdogState& state = State();
    QMutexLocker locker(&state.Lock);
    if (state.Timer)
        return;
    auto detector =
        UiStallDetector::Create(options.StallThresholdMs, options.Clock ? options.Clock : SteadyNow, PostHeartbeat);
    state.Detector = detector;
    state.Timer = std::make_unique<RepeatingWorkerTimer>(QStringLiteral("Tamrix.UiStallWatchdog"),
                                                         options.ProbeInterval, [detector] { detector->Probe(); });
    AppLogger::Info(QStringLiteral("UI卡顿哨兵: 已启动（探测间隔 ") + QString::number(options.ProbeInterval.count()) +
                    QStringLiteral("ms，阈值 ") + WholeMs(options.StallThresholdMs) + QStringLiteral("ms）"));
}

void UiStallWatchdog::Stop()
{
    std::unique_ptr<RepeatingWorkerTimer> timer;
    std::shared_ptr<UiStallDetector> detector;
    {
        WatchdogState& state = State();
        QMutexLocker locker(&state.Lock);
        timer = std::move(state.Timer);
        detector = state.Detector;
    }
    if (!timer)
        return;
    timer.reset(); // joins the probe thread
    AppLogger::Info(QStringLiteral("UI卡顿哨兵: 已停止，本次运行卡顿 ") + QString::number(detector->StallCount()) +
                    QStringLiteral(" 次，最长单次 ") + WholeMs(detector->WorstDelayMs()) + QStringLiteral("ms"));
}

bool UiStallWatchdog::IsRunning()
{
    WatchdogState& state = State();
    QMutexLocker locker(&state.Lock);
    return state.Timer != nullptr;
}

} // namespace Ostrane::Core
