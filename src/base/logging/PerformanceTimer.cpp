#include "base/logging/PerformanceTimer.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {

PerformanceTimer::PerformanceTimer(QString name, bool running)
    : m_name(std::move(name))
{
    if (running)
        m_stopwatch.start();
}

PerformanceTimer::PerformanceTimer(PerformanceTimer&& other) noexcept
    : m_name(std::move(other.m_name))
    , m_stopwatch(other.m_stopwatch)
    , m_disposed(other.m_disposed)
{
    other.m_stopwatch.invalidate();
}

PerformanceTimer PerformanceTimer::Measure(const QString& name)
{
    if (!AppLogger::IsVerbose())
        return PerformanceTimer(QStringLiteral("Unnamed"), false);
    return PerformanceTimer(name.trimmed().isEmpty() ? QStringLiteral("Unnamed") : name, true);
}

void PerformanceTimer::Dispose()
{
    if (!IsRunning())
        return;
    m_disposed = true;
    const qint64 elapsedMs = m_stopwatch.elapsed(); // whole milliseconds, truncated
    AppLogger::Debug(QStringLiteral("PERF ") + m_name + u' ' + QString::number(elapsedMs) + QStringLiteral("ms"));
}

} // namespace Ostrane::Core
