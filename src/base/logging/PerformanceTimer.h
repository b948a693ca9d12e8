#pragma once

#include <QElapsedTimer>
#include <QString>

namespace Ostrane::Core {

// A timing scope: logs "PERF <name> <ms>ms" at DEBUG when it ends. With
// verbose logging off, Measure returns an inert scope that allocates nothing.
//
//     const auto scope = PerformanceTimer::Measure(QStringLiteral("Area.Work"));
class PerformanceTimer
{
public:
    [[nodiscard]] static PerformanceTimer Measure(const QString& name);

    PerformanceTimer(PerformanceTimer&& other) noexcept;
    PerformanceTimer& operator=(PerformanceTimer&&) = delete;
    PerformanceTimer(const PerformanceTimer&) = delete;
    PerformanceTimer& operator=(const PerformanceTimer&) = delete;
    ~PerformanceTimer() { Dispose(); }

    const QString& Name() const { return m_name; }
    bool IsRunning() const { return m_stopwatch.isValid() && !m_disposed; }

    // Logs once; later calls, and calls on the inert scope, do nothing.
    void Dispose();

private:
    PerformanceTimer(QString name, bool running);

    QString m_name;
    QElapsedTimer m_stopwatch;
    bool m_disposed = false;
};

} // namespace Ostrane::Core
