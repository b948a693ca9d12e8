#pragma once

#include <QtGlobal>

#include <functional>

class QTimer;

namespace Ostrane::Windows {

class RecordDot;

// Colours the recording dots and makes them blink while a recording runs:
// 800 ms full, 800 ms faint, the phase taken from the monotonic tick count
// so every dot of the process blinks in step; a paused recording shows a
// steady amber dot. The brushes come from the theme resolver at every
// sample, so a theme switch shows at the next tick. UI thread only.
class RecBlink
{
public:
    RecBlink() = delete;

    using TickClock = std::function<qint64()>;
    using PauseSource = std::function<bool()>;

    static constexpr int PeriodMs = 1600;
    static constexpr int SampleMs = 100;
    static constexpr double FaintOpacity = 0.15;

    // Milliseconds of the monotonic clock, the same for every caller.
    static qint64 TickCount();
    static double OpacityAt(qint64 tickMs, bool paused);

    static void Apply(RecordDot& dot, bool paused, qint64 tickMs = TickCount());
    // Applies once now and then every 100 ms; the timer belongs to the dot
    // and stops with it. The caller stops it when its window closes.
    static QTimer* StartTimer(RecordDot& dot, PauseSource isPaused, TickClock clock = &TickCount);
};

} // namespace Ostrane::Windows
