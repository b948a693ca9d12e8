#include "platform/monitors/MonitorHelper.h"

#include "platform/monitors/MonitorQueries.h"
#include "platform/x11/X11MonitorSource.h"

namespace Ostrane::Platform {
namespace {

MonitorQueries System()
{
    // Stateless: one shared source serves every thread.
    static const X11::X11MonitorSource source;
    return MonitorQueries(source);
}

} // namespace

QRect MonitorHelper::GetVirtualScreenRect()
{
    return System().GetVirtualScreenRect();
}

QList<QRect> MonitorHelper::GetMonitorRects()
{
    return System().GetMonitorRects();
}

QList<QRect> MonitorHelper::GetWorkAreaRects()
{
    return System().GetWorkAreaRects();
}

QRect MonitorHelper::GetWorkAreaUnion()
{
    return System().GetWorkAreaUnion();
}

QList<MonitorEntry> MonitorHelper::GetMonitorsWithFlags()
{
    return System().GetMonitorsWithFlags();
}

QRect MonitorHelper::GetPrimaryMonitor()
{
    return System().GetPrimaryMonitor();
}

QRect MonitorHelper::GetMonitorAtCursor()
{
    return System().GetMonitorAtCursor();
}

MonitorInfoAtPoint MonitorHelper::GetMonitorInfoAtPoint(int x, int y)
{
    return System().GetMonitorInfoAtPoint(x, y);
}

MonitorAndWorkArea MonitorHelper::GetMonitorAndWorkAreaForRegion(const QRect& region)
{
    return System().GetMonitorAndWorkAreaForRegion(region);
}

bool MonitorHelper::IsRegionOnSingleMonitor(const QRect& region)
{
    return System().IsRegionOnSingleMonitor(region);
}

int MonitorHelper::GetMaxDisplayFrequency()
{
    return System().GetMaxDisplayFrequency();
}

} // namespace Ostrane::Platform
