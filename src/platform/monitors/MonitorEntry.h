#pragma once

#include <QRect>

namespace Ostrane::Platform {

// A monitor with its flags (bit 0: primary).
struct MonitorEntry
{
    QRect Bounds;
    quint32 Flags = 0;

    friend bool operator==(const MonitorEntry&, const MonitorEntry&) = default;
};

} // namespace Ostrane::Platform
