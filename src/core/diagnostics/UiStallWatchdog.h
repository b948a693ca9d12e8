#pragma once

#include "core/diagnostics/UiStallDetector.h"

#include <chrono>

namespace Ostrane::Core {

// Notices when the UI thread stops answering: a worker-thread timer posts a
// heartbeat to the UI thread every probe interval and logs one WARN line per
// stall. Started from the UI thread, the probe rests while that thread is
// idle and wakes with its next event. Started with the deferred start-up
// work, stopped at exit.
class UiStallWatchdog
{
public:
    static constexpr std::chrono::milliseconds DefaultProbeInterval{500};
    static constexpr double DefaultStallThresholdMs = 200;

    struct Options
    {
        std::chrono::milliseconds ProbeInterval;
        double StallThresholdMs;
        UiStallDetector::Clock Clock; // empty: the steady clock
    };

    UiStallWatchdog() = delete;

    // Starts unless running already; call from the UI thread.
    static void Start();
    static void Start(const Options& options);
    // Logs the run's stall count and worst delay; a second Stop does nothing.
    static void Stop();
    static bool IsRunning();
    // Whether the probe rests, waiting for the UI thread's next event.
    static bool IsResting();
};

} // namespace Ostrane::Core
