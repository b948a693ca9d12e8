#include "base/logging/StartupProfiler.h"

#include "base/logging/AppLogger.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <malloc.h>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

using Clock = std::chrono::steady_clock;

struct StartupMark
{
    QString Name;
    double At;
    double Delta;
};

struct ProfilerState
{
    Clock::time_point Start = Clock::now();
    QMutex Lock;
    double LastMarkMs = 0;
    QList<StartupMark> Marks;

    ProfilerState() { Marks.reserve(32); }
};

ProfilerState& Profiler()
{
    static ProfilerState state;
    return state;
}

QString WholeMs(double ms)
{
    return QString::number(ms, 'f', 0);
}

// Resident set size in bytes from /proc/self/statm, or -1.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 pages = fields[1].toLongLong(&ok);
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

double StartupProfiler::ElapsedMs()
{
    // The start first: the state may begin with this call.
    const Clock::time_point start = Profiler().Start;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void StartupProfiler::Mark(const QString& name)
{
    if (!AppLogger::IsVerbose())
        return;
    const double at = ElapsedMs();
    double delta = 0;
    {
        ProfilerState& state = Profiler();
        QMutexLocker locker(&state.Lock);
        delta = at - state.LastMarkMs;
        state.LastMarkMs = at;
        if (state.Marks.size() < MaxMarks)
            state.Marks.append(StartupMark{name, at, delta});
    }
    AppLogger::Info(QStringLiteral("PERF Startup ") + name + QStringLiteral(" at=") + WholeMs(at) +
                    QStringLiteral("ms (+") + WholeMs(delta) + QStringLiteral("ms)"));
}

void StartupProfiler::Summary()
{
    const double elapsed = ElapsedMs();
    if (!AppLogger::IsVerbose()) {
        AppLogger::Info(QStringLiteral("PERF StartupSummary total=") + WholeMs(elapsed) + QStringLiteral("ms"));
        return;
    }
    QList<StartupMark> marks;
    {
        ProfilerState& state = Profiler();
        QMutexLocker locker(&state.Lock);
        marks = state.Marks;
    }
    if (marks.isEmpty())
        return;
    QString line = QStringLiteral("PERF StartupSummary total=") + WholeMs(elapsed) + QStringLiteral("ms |");
    for (const StartupMark& mark : marks)
        line += u' ' + mark.Name + u'=' + WholeMs(mark.Delta) + QStringLiteral("ms");
    AppLogger::Info(line);
    AppLogger::Info(QStringLiteral("PERF StartupSummary ") + GcSnapshot());
}

QString StartupProfiler::GcSnapshot()
{
    // No collecting memory manager here: the collection counters stay 0 and
    // the heap figure is what malloc has handed out.
    const struct mallinfo2 heap = ::mallinfo2();
    const qint64 resident = ResidentBytes();
    if (resident < 0)
        return QStringLiteral("gc=unavailable");
    constexpr double MiB = 1024.0 * 1024.0;
    return QStringLiteral("gc0=0 gc1=0 gc2=0 lo=") + QString::number(static_cast<double>(heap.uordblks) / MiB, 'f', 1) +
           QStringLiteral("MB ws=") + QString::number(static_cast<double>(resident) / MiB, 'f', 0) +
           QStringLiteral("MB");
}

} // namespace Ostrane::Core
