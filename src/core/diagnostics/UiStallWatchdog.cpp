#include "core/diagnostics/UiStallWatchdog.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/diagnostics/RepeatingWorkerTimer.h"
#include "platform/messaging/UiDispatcher.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>

#include <memory>

namespace Ostrane::Core {
namespace {

// UI thread: every event the application delivers there counts as activity
// and wakes a resting probe.
class UiActivityFilter : public QObject
{
public:
    UiActivityFilter(std::shared_ptr<UiStallDetector> detector, RepeatingWorkerTimer* timer)
        : m_detector(std::move(detector))
        , m_timer(timer)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_detector->NoteUiEvent())
            m_timer->Resume();
        return QObject::eventFilter(watched, event);
    }

private:
    const std::shared_ptr<UiStallDetector> m_detector;
    RepeatingWorkerTimer* const m_timer;
};

struct WatchdogState
{
    QMutex Lock;
    std::shared_ptr<UiStallDetector> Detector;
    std::unique_ptr<RepeatingWorkerTimer> Timer;
    std::unique_ptr<UiActivityFilter> ActivityFilter; // UI thread only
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
    state.Timer = std::make_unique<RepeatingWorkerTimer>(
        QStringLiteral("Tamrix.UiStallWatchdog"), options.ProbeInterval, [detector] { return detector->Probe(); });
    // The events are only seen from the application's own thread; elsewhere
    // the probe never rests.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        state.ActivityFilter = std::make_unique<UiActivityFilter>(detector, state.Timer.get());
        app->installEventFilter(state.ActivityFilter.get());
        detector->TrackUiActivity();
    }
    AppLogger::Info(QStringLiteral("UI卡顿哨兵: 已启动（探测间隔 ") + QString::number(options.ProbeInterval.count()) +
                    QStringLiteral("ms，阈值 ") + WholeMs(options.StallThresholdMs) + QStringLiteral("ms）"));
}

void UiStallWatchdog::Stop()
{
    std::unique_ptr<RepeatingWorkerTimer> timer;
    std::unique_ptr<UiActivityFilter> filter;
    std::shared_ptr<UiStallDetector> detector;
    {
        WatchdogState& state = State();
        QMutexLocker locker(&state.Lock);
        timer = std::move(state.Timer);
        filter = std::move(state.ActivityFilter);
        detector = state.Detector;
    }
    if (!timer)
        return;
    filter.reset(); // no more wake-ups for the timer
    timer.reset();  // joins the probe thread
    AppLogger::Info(QStringLiteral("UI卡顿哨兵: 已停止，本次运行卡顿 ") + QString::number(detector->StallCount()) +
                    QStringLiteral(" 次，最长单次 ") + WholeMs(detector->WorstDelayMs()) + QStringLiteral("ms"));
}

bool UiStallWatchdog::IsRunning()
{
    WatchdogState& state = State();
    QMutexLocker locker(&state.Lock);
    return state.Timer != nullptr;
}

bool UiStallWatchdog::IsResting()
{
    WatchdogState& state = State();
    QMutexLocker locker(&state.Lock);
    return state.Timer && state.Detector->IsResting();
}

} // namespace Ostrane::Core
