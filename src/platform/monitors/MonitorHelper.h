#pragma once

#include "platform/monitors/MonitorAndWorkArea.h"
#include "platform/monitors/MonitorEntry.h"
#include "platform/monitors/MonitorInfoAtPoint.h"

#include <QList>
#include <QRect>

namespace Ostrane::Platform {

// Monitor questions about this desktop, in physical pixels of the X screen.
// Any thread may call; nothing is cached and nothing throws (see
// MonitorQueries for the fallbacks).
class MonitorHelper
{
public:
    MonitorHelper() = delete;

    static QRect GetVirtualScreenRect();
    static QList<QRect> GetMonitorRects();
    static QList<QRect> GetWorkAreaRects();
    static QRect GetWorkAreaUnion();
    static QList<MonitorEntry> GetMonitorsWithFlags();
    static QRect GetPrimaryMonitor();
    static QRect GetMonitorAtCursor();
    static MonitorInfoAtPoint GetMonitorInfoAtPoint(int x, int y);
    static MonitorAndWorkArea GetMonitorAndWorkAreaForRegion(const QRect& region);
    static bool IsRegionOnSingleMonitor(const QRect& region);
    static int GetMaxDisplayFrequency();
};

} // namespace Ostrane::Platform
