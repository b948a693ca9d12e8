#pragma once

#include <QString>

namespace Ostrane::Core {

// What the update server offers.
struct UpdateInfo
{
    QString Version;
    int BuildNumber = 0;
};

} // namespace Ostrane::Core
