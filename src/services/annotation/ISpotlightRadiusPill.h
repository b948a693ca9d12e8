#pragma once

namespace Ostrane::Services {

// The corner-radius pill shown over a selected spotlight or rectangle, as the
// editing classes see it; the pill widget implements it.
class ISpotlightRadiusPill
{
public:
    virtual ~ISpotlightRadiusPill() = default;
};

} // namespace Ostrane::Services
