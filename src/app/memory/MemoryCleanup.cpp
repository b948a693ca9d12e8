#include "app/memory/MemoryCleanup.h"

#include "base/logging/AppLogger.h"
#include "base/logging/StartupProfiler.h"
#include "platform/messaging/UiDispatcher.h"

#include <QElapsedTimer>
#include <QPixmapCache>

#include <chrono>

#include <malloc.h>

namespace Ostrane::App {

using Core::AppLogger;

MemoryCleanup::MemoryCleanup(std::function<bool()> captureRunning, Clock clock, Reclaim reclaim)
    : m_captureRunning(std::move(captureRunning))
    , m_clock(clock ? std::move(clock) : Clock(&MemoryCleanup::SteadyNowMs))
    , m_reclaim(reclaim ? std::move(reclaim) : Reclaim(&MemoryCleanup::ReclaimNow))
{}

void MemoryCleanup::Request(const QString& reason)
{
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::ApplicationIdle,
                                 [this, alive = std::weak_ptr<int>(m_alive), reason] {
                                     if (alive.lock())
                                         Force(reason);
                                 });
}

bool MemoryCleanup::Force(const QString& reason)
{
    try {
        if (m_captureRunning && m_captureRunning())
            return false;
        const qint64 now = m_clock();
        qint64 last = m_lastCleanupTick.load();
        if (last != 0 && now - last < MinimumIntervalMs)
            return false;
        if (!m_lastCleanupTick.compare_exchange_strong(last, now))
            return false;
        QElapsedTimer stopwatch;
        stopwatch.start();
        m_reclaim();
        if (AppLogger::IsVerbose())
            AppLogger::Debug(QStringLiteral("PERF MemoryCleanup ") + reason + QLatin1Char(' ') +
                             QString::number(stopwatch.elapsed()) + QStringLiteral("ms ") +
                             Core::StartupProfiler::GcSnapshot());
        return true;
    } catch (...) {
        // A clean-up never fails visibly.
        return false;
    }
}

void MemoryCleanup::ReclaimNow()
{
    QPixmapCache::clear();
    malloc_trim(0);
}

qint64 MemoryCleanup::SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Ostrane::App
