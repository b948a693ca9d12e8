#pragma once

#include <QCoroTask>

#include <atomic>

namespace Ostrane::Core {

// The screen-recording flow as the rest of the program sees it: whether one
// runs, asking it to complete, and waiting for its outcome.
class RecordFlow
{
public:
    static constexpr int OutcomeCompleted = 0;
    static constexpr int OutcomeAbandoned = 1;
    static constexpr int OutcomeFailed = 2;

    RecordFlow() = delete;

    // Set while a flow runs; no flow can start in this build.
    static bool IsRunning() { return s_running.load(); }

    // Posts the running flow's stop-and-complete step; nothing without one.
    static void RequestComplete();

    // The running flow's outcome; OutcomeFailed at once when none runs.
    static QCoro::Task<int> WaitFinishAsync();

private:
    static inline std::atomic_bool s_running{false};
};

} // namespace Ostrane::Core
