#pragma once

#include "platform/monitors/MonitorSource.h"

namespace Ostrane::Platform::X11 {

// Monitors as the X server reports them (RandR monitors and _NET_WORKAREA),
// read over the calling thread's connection.
class X11MonitorSource final : public MonitorSource
{
public:
    QRect VirtualScreen() const override;
    // Throws std::runtime_error with the failure text when the server cannot be asked.
    QList<MonitorRecord> EnumerateMonitors() const override;
    std::optional<QPoint> CursorPos() const override;
    std::optional<int> DisplayFrequency(const MonitorInfoEx& monitor) const override;
};

} // namespace Ostrane::Platform::X11
