#pragma once

namespace Ostrane::Services {

// The pill shown over a selected counter, as the editing classes see it; the
// pill widget implements it.
class ICounterPill
{
public:
    virtual ~ICounterPill() = default;
};

} // namespace Ostrane::Services
