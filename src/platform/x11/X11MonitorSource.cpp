#include "platform/x11/X11MonitorSource.h"

#include "platform/native/NativeMethods.h"

#include <stdexcept>

namespace Ostrane::Platform::X11 {

QRect X11MonitorSource::VirtualScreen() const
{
    return QRect(NativeMethods::GetSystemMetrics(NativeMethods::SmXVirtualScreen),
                 NativeMethods::GetSystemMetrics(NativeMethods::SmYVirtualScreen),
                 NativeMethods::GetSystemMetrics(NativeMethods::SmCxVirtualScreen),
                 NativeMethods::GetSystemMetrics(NativeMethods::SmCyVirtualScreen));
}

QList<MonitorRecord> X11MonitorSource::EnumerateMonitors() const
{
    const auto monitors = NativeMethods::GetMonitors();
    if (!monitors)
        throw std::runtime_error(
            NativeMethods::FailureText(u"GetMonitors", NativeMethods::GetLastError()).toStdString());
    QList<MonitorRecord> records;
    records.reserve(monitors->size());
    for (const MonitorInfoEx& monitor : *monitors)
        records.append(MonitorRecord{monitor.Monitor, monitor});
    return records;
}

std::optional<QPoint> X11MonitorSource::CursorPos() const
{
    QPoint point;
    if (!NativeMethods::GetCursorPos(point))
        return std::nullopt;
    return point;
}

std::optional<int> X11MonitorSource::DisplayFrequency(const MonitorInfoEx& monitor) const
{
    return NativeMethods::GetDisplayFrequency(monitor);
}

} // namespace Ostrane::Platform::X11
