#pragma once

#include "platform/monitors/MonitorAndWorkArea.h"
#include "platform/monitors/MonitorEntry.h"
#include "platform/monitors/MonitorInfoAtPoint.h"
#include "platform/monitors/MonitorSource.h"

#include <QList>
#include <QRect>

namespace Ostrane::Platform {

// The monitor questions of the program answered over one source, with their
// fallbacks: every rectangle query gives a usable rectangle and nothing
// throws. Rectangles are in physical pixels of the virtual screen, left and
// top inclusive, right and bottom exclusive. Each call enumerates afresh.
class MonitorQueries
{
public:
    static constexpr int MinimumFrequency = 60;
    static constexpr int MaximumFrequency = 500;

    explicit MonitorQueries(const MonitorSource& source)
        : m_source(source)
    {}

    // (0, 0, 1920, 1080) when the system reports no positive size.
    QRect GetVirtualScreenRect() const;
    QList<QRect> GetMonitorRects() const;
    QList<QRect> GetWorkAreaRects() const;
    QRect GetWorkAreaUnion() const;
    QList<MonitorEntry> GetMonitorsWithFlags() const;
    QRect GetPrimaryMonitor() const;
    QRect GetMonitorAtCursor() const;
    MonitorInfoAtPoint GetMonitorInfoAtPoint(int x, int y) const;
    // The monitor showing most of region (the first one on a tie), else the
    // monitor under the cursor.
    MonitorAndWorkArea GetMonitorAndWorkAreaForRegion(const QRect& region) const;
    bool IsRegionOnSingleMonitor(const QRect& region) const;
    // Between 60 and 500 Hz; rates outside are ignored.
    int GetMaxDisplayFrequency() const;

private:
    const MonitorSource& m_source;
};

} // namespace Ostrane::Platform
