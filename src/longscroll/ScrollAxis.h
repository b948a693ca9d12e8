#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::LongScroll {

// The axis a page scrolls along; lengths along and across it map to heights
// and widths through AxisGeometry.
enum class ScrollAxis : qint32
{
    Vertical = 0,
    Horizontal = 1,
};

inline QString ScrollAxisName(ScrollAxis axis)
{
    return axis == ScrollAxis::Horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical");
}

} // namespace Ostrane::LongScroll
