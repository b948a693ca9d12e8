#pragma once

namespace Ostrane::Core {

// Duration and picture size of a finished recording; all zero when unknown.
struct MasterInfo
{
    double DurationSec = 0.0;
    int Width = 0;
    int Height = 0;

    bool operator==(const MasterInfo&) const = default;
};

} // namespace Ostrane::Core
