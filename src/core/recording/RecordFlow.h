#pragma once

#include "core/recording/RecordFlowOutcome.h"

#include <QCoroTask>

#include <atomic>

namespace Ostrane::Core {

// The screen-recording flow as the rest of the program sees it: whether one
// runs, asking it to complete, and waiting for its outcome.
class RecordFlow
{
public:
    RecordFlow() = delete;

    // Set while a flow runs; no flow can start in this build.
    static bool IsRunning() { return s_running.load(); }

    // Posts the running flow's stop-and-complete step; nothing without one.
    static void RequestComplete();

    // The running flow's outcome; Failed at once when none runs.
    static QCoro::Task<RecordFlowOutcome> WaitFinishAsync();

    // Remembers the key-cap and ripple switches as the last used choice;
    // saves only when either differs from what is stored. A failed save is
    // logged.
    static void RememberFxChoice(bool keycapOn, bool rippleOn);

private:
    static inline std::atomic_bool s_running{false};
};

} // namespace Ostrane::Core
