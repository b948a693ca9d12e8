#pragma once

#include "longscroll/ScrollAxis.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace Ostrane::LongScroll {

// Lengths along and across a scroll axis, turned into widths and heights.
class AxisGeometry
{
public:
    AxisGeometry() = delete;

    // Throws ArgumentOutOfRangeError "Unsupported scroll axis." naming the
    // parameter for any value but 0 and 1.
    static void Validate(int axis, const QString& parameterName);
    static void Validate(ScrollAxis axis, const QString& parameterName)
    {
        Validate(static_cast<int>(axis), parameterName);
    }

    static int AlongLength(ScrollAxis axis, const QSize& size);
    static int CrossLength(ScrollAxis axis, const QSize& size);
    // Throw ArgumentNullError "image" for a null image.
    static int AlongLength(ScrollAxis axis, const QImage& image);
    static int CrossLength(ScrollAxis axis, const QImage& image);

    static QSize ToPhysicalSize(ScrollAxis axis, int alongLength, int crossLength);
    static QRect ToPhysicalRectangle(ScrollAxis axis, int alongOffset, int crossOffset, int alongLength,
                                     int crossLength);
};

} // namespace Ostrane::LongScroll
