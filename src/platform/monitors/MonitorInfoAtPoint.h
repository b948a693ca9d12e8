#pragma once

#include <QRect>
#include <QString>

namespace Ostrane::Platform {

// The monitor that holds a point; Found false (and the rest empty) when none does.
struct MonitorInfoAtPoint
{
    bool Found = false;
    QString DeviceName;
    bool IsPrimary = false;
    QRect Bounds;
};

} // namespace Ostrane::Platform
