#pragma once

#include <QRect>

namespace Ostrane::LongScroll {

// The options of one long-scroll run.
struct LongScrollOptions
{
    static constexpr int AxisVertical = 0;
    static constexpr int AxisHorizontal = 1;

    explicit LongScrollOptions(const QRect& region)
        : Region(region)
    {}

    QRect Region;
    int Axis = AxisVertical;
    int MaxFixedLayerAlongLengthPx = 0;
    int CaptureIntervalMs = 0;
    int VerificationAutoFinishAfterMs = 0;
    bool ShowToolbar = true;
    bool AutoScroll = true;
};

} // namespace Ostrane::LongScroll
