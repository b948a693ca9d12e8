#pragma once

#include "base/util/UtcTimestamp.h"

#include <QtGlobal>

#include <deque>
#include <utility>

namespace Ostrane::Core {

// The speed of one download from its recent samples, and when the next
// progress event is due. Not thread-safe: the manager's gate guards it.
class DepProgressMeter
{
public:
    static constexpr qint64 WindowTicks = 3 * UtcTimestamp::TicksPerSecond;
    static constexpr qint64 MinimumSpanTicks = UtcTimestamp::TicksPerSecond / 5;
    static constexpr qint64 TickIntervalTicks = UtcTimestamp::TicksPerSecond / 4;

    // A new request: its first sample.
    void Restart(qint64 done, UtcTimestamp now);
    // Samples every piece; true when a progress event is due (at most one
    // per interval), which it then counts as raised.
    bool Report(qint64 done, UtcTimestamp now);
    // Forgets samples and speed; the time of the last event stays.
    void Clear();

    double BytesPerSecond() const { return m_bytesPerSecond; }
    qsizetype SampleCount() const { return static_cast<qsizetype>(m_samples.size()); }

private:
    std::deque<std::pair<qint64, UtcTimestamp>> m_samples;
    double m_bytesPerSecond = 0;
    UtcTimestamp m_lastTick = UtcTimestamp::MinValue();
};

} // namespace Ostrane::Core
