#include "core/deps/DepSnapshot.h"

#include <algorithm>
#include <limits>

namespace Ostrane::Core {

qint32 DepSnapshot::Percent() const
{
    if (TotalBytes <= 0)
        return 0;
    return static_cast<qint32>(std::clamp<qint64>(DoneBytes * 100 / TotalBytes, 0, 100));
}

qint64 DepSnapshot::EtaSeconds() const
{
    if (!(BytesPerSecond > 1) || DoneBytes >= TotalBytes)
        return 0;
    const double seconds = (static_cast<double>(TotalBytes) - static_cast<double>(DoneBytes)) / BytesPerSecond;
    if (seconds >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(seconds);
}

} // namespace Ostrane::Core
