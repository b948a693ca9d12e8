#pragma once

#include <stdexcept>
#include <string>

namespace Ostrane::LongScroll {

// Checks on the scroll axis of a run.
class AxisGeometry
{
public:
    AxisGeometry() = delete;

    // Throws std::invalid_argument naming the parameter for an axis other
    // than vertical (0) or horizontal (1).
    static void Validate(int axis, const std::string& parameterName)
    {
        if (axis != 0 && axis != 1)
            throw std::invalid_argument(parameterName);
    }
};

} // namespace Ostrane::LongScroll
