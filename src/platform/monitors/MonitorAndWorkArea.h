#pragma once

#include <QRect>

namespace Ostrane::Platform {

struct MonitorAndWorkArea
{
    QRect Monitor;
    QRect WorkArea;
};

} // namespace Ostrane::Platform
