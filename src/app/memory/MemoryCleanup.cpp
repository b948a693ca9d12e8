#include "app/memory/MemoryCleanup.h"

#include "base/logging/AppLogger.h"
#include "base/logging/StartupProfiler.h"
#include "core/onnx/OnnxRuntime.h"
#include "platform/messaging/UiDispatcher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPixmapCache>
#include <QTimer>

#include <chrono>

#include <malloc.h>
#include <unistd.h>

namespace Ostrane::App {

using Core::AppLogger;

MemoryCleanup::MemoryCleanup(std::function<bool()> captureRunning, Clock clock, Reclaim reclaim, Resident resident)
    : m_captureRunning(std::move(captureRunning))
    , m_clock(clock ? std::move(clock) : Clock(&MemoryCleanup::SteadyNowMs))
    , m_reclaim(reclaim ? std::move(reclaim) : Reclaim(&MemoryCleanup::ReclaimNow))
    , m_resident(resident ? std::move(resident) : Resident(&MemoryCleanup::ResidentBytes))
{}

void MemoryCleanup::Request(const QString& reason)
{
    Platform::UiDispatcher::Post(
        Platform::UiDispatcher::Priority::ApplicationIdle, [this, alive = std::weak_ptr<int>(m_alive), reason] {
            if (!alive.lock())
                return;
            const Outcome outcome = Run(reason);
            if (outcome == Outcome::Throttled)
                Defer(reason);
            else if (outcome == Outcome::Skipped && m_captureRunning && m_captureRunning())
                AppLogger::Debug(QStringLiteral("MemoryCleanup ") + reason + QStringLiteral(": 截图进行中，跳过"));
        });
}

bool MemoryCleanup::Force(const QString& reason)
{
    return Run(reason) == Outcome::Reclaimed;
}

void MemoryCleanup::Defer(const QString& reason)
{
    if (m_deferred)
        return;
    const qint64 last = m_lastCleanupTick.load();
    const qint64 wait = std::max<qint64>(1, last + MinimumIntervalMs - m_clock());
    m_deferred = true;
    AppLogger::Debug(QStringLiteral("MemoryCleanup ") + reason + QStringLiteral(": 推迟 ") + QString::number(wait) +
                     QStringLiteral("ms"));
    QTimer::singleShot(std::chrono::milliseconds(wait), [this, alive = std::weak_ptr<int>(m_alive), reason] {
        if (!alive.lock())
            return;
        m_deferred = false;
        if (Run(reason) == Outcome::Throttled)
            Defer(reason);
    });
}

MemoryCleanup::Outcome MemoryCleanup::Run(const QString& reason)
{
    try {
        if (m_captureRunning && m_captureRunning())
            return Outcome::Skipped;
        const qint64 now = m_clock();
        qint64 last = m_lastCleanupTick.load();
        if (last != 0 && now - last < MinimumIntervalMs)
            return Outcome::Throttled;
        if (!m_lastCleanupTick.compare_exchange_strong(last, now))
            return Outcome::Throttled;
        QElapsedTimer stopwatch;
        stopwatch.start();
        const qint64 before = m_resident();
        m_reclaim();
        const qint64 after = m_resident();
        constexpr double Mb = 1024.0 * 1024.0;
        AppLogger::Info(QStringLiteral("MemoryCleanup %1: 归还 %2 MB，常驻 %3 MB → %4 MB")
                            .arg(reason)
                            .arg(std::max<qint64>(0, before - after) / Mb, 0, 'f', 1)
                            .arg(before / Mb, 0, 'f', 1)
                            .arg(after / Mb, 0, 'f', 1));
        if (AppLogger::IsVerbose())
            AppLogger::Debug(QStringLiteral("PERF MemoryCleanup ") + reason + QLatin1Char(' ') +
                             QString::number(stopwatch.elapsed()) + QStringLiteral("ms ") +
                             Core::StartupProfiler::GcSnapshot());
        return Outcome::Reclaimed;
    } catch (...) {
        // A clean-up never fails visibly.
        return Outcome::Skipped;
    }
}

void MemoryCleanup::ReclaimNow()
{
    QPixmapCache::clear();
    malloc_trim(0);
    Core::Onnx::OnnxRuntime::PageOutIdleCode();
}

qint64 MemoryCleanup::ResidentBytes()
{
    // statm: total and resident pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

void MemoryCleanup::FixAllocatorThreshold()
{
    mallopt(M_MMAP_THRESHOLD, AllocatorMmapThreshold);
}

qint64 MemoryCleanup::SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Ostrane::App
