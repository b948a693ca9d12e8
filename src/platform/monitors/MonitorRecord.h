#pragma once

#include "platform/native/NativeMethods.h"

#include <QRect>

#include <optional>

namespace Ostrane::Platform {

// One monitor of an enumeration: the rectangle the enumeration passed along
// and, when it could be read, the monitor's information.
struct MonitorRecord
{
    QRect CallbackRect;
    std::optional<MonitorInfoEx> Info;
};

} // namespace Ostrane::Platform
