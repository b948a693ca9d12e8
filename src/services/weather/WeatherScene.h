#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Services {

// The sky scenes that a weather code is drawn as.
enum class WeatherScene : qint32
{
    Clear = 0,
    Cloudy = 1,
    Overcast = 2,
    Fog = 3,
    Rain = 4,
    Snow = 5,
    Thunder = 6,
};

QString ToString(WeatherScene scene);

} // namespace Ostrane::Services
