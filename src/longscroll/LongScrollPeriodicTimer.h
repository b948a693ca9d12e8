#pragma once

#include <functional>
#include <memory>

namespace Ostrane::LongScroll {

// A periodic timer whose callback runs on a pool thread. Change takes effect
// at once: the next call comes after the new due time, then every period.
// Destroying the timer waits for a callback that is running.
class LongScrollPeriodicTimer
{
public:
    static constexpr int Infinite = -1;

    virtual ~LongScrollPeriodicTimer() = default;
    // Infinite as the due time stops the timer; Infinite as the period calls once.
    virtual void Change(int dueMs, int periodMs) = 0;

    static std::unique_ptr<LongScrollPeriodicTimer> CreateOnPool(std::function<void()> callback);
};

} // namespace Ostrane::LongScroll
