#pragma once

#include "platform/monitors/MonitorRecord.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace Ostrane::Platform {

// Where monitor questions get their raw answers: the windowing system in the
// program, tables in tests. Answers are passed on as they come (empty,
// unreadable); MonitorQueries applies the fallbacks.
class MonitorSource
{
public:
    virtual ~MonitorSource() = default;

    // The virtual screen as the system reports it; may be empty.
    virtual QRect VirtualScreen() const = 0;
    // Every monitor in enumeration order; throws when the enumeration fails.
    virtual QList<MonitorRecord> EnumerateMonitors() const = 0;
    // Empty when the cursor cannot be read.
    virtual std::optional<QPoint> CursorPos() const = 0;
    // The monitor's current refresh rate in hertz; empty when unknown.
    virtual std::optional<int> DisplayFrequency(const MonitorInfoEx& monitor) const = 0;
};

} // namespace Ostrane::Platform
