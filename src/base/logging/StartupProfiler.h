#pragma once

#include <QString>

namespace Ostrane::Core {

// Milestones of the start-up, timed from the profiler's first use (the entry
// point touches it first thing). Marks log only with verbose logging; the
// summary always logs its total.
class StartupProfiler
{
public:
    static constexpr int MaxMarks = 256;

    StartupProfiler() = delete;

    static double ElapsedMs();
    static void Mark(const QString& name);
    static void Summary();

    // "gc0=.. gc1=.. gc2=.. lo=<heap MB>MB ws=<resident MB>MB", or
    // "gc=unavailable" when the figures cannot be read.
    static QString GcSnapshot();
};

} // namespace Ostrane::Core
