#include "longscroll/AxisGeometry.h"

#include "longscroll/LongScrollErrors.h"

namespace Ostrane::LongScroll {

void AxisGeometry::Validate(int axis, const QString& parameterName)
{
    if (axis != 0 && axis != 1)
        throw ArgumentOutOfRangeError(parameterName, QStringLiteral("Unsupported scroll axis."));
}

int AxisGeometry::AlongLength(ScrollAxis axis, const QSize& size)
{
    Validate(axis, QStringLiteral("axis"));
    return axis == ScrollAxis::Vertical ? size.height() : size.width();
}

int AxisGeometry::CrossLength(ScrollAxis axis, const QSize& size)
{
    Validate(axis, QStringLiteral("axis"));
    return axis == ScrollAxis::Vertical ? size.width() : size.height();
}

int AxisGeometry::AlongLength(ScrollAxis axis, const QImage& image)
{
    Validate(axis, QStringLiteral("axis"));
    if (image.isNull())
        throw ArgumentNullError(QStringLiteral("image"));
    return AlongLength(axis, image.size());
}

int AxisGeometry::CrossLength(ScrollAxis axis, const QImage& image)
{
    Validate(axis, QStringLiteral("axis"));
    if (image.isNull())
        throw ArgumentNullError(QStringLiteral("image"));
    return CrossLength(axis, image.size());
}

QSize AxisGeometry::ToPhysicalSize(ScrollAxis axis, int alongLength, int crossLength)
{
    Validate(axis, QStringLiteral("axis"));
    if (alongLength < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("alongLength"));
    if (crossLength < 0)
        throw ArgumentOutOfRangeError(QStringLiteral("crossLength"));
    return axis == ScrollAxis::Horizontal ? QSize(alongLength, crossLength) : QSize(crossLength, alongLength);
}

QRect AxisGeometry::ToPhysicalRectangle(ScrollAxis axis, int alongOffset, int crossOffset, int alongLength,
                                        int crossLength)
{
    const QSize size = ToPhysicalSize(axis, alongLength, crossLength);
    return axis == ScrollAxis::Horizontal ? QRect(QPoint(alongOffset, crossOffset), size)
                                          : QRect(QPoint(crossOffset, alongOffset), size);
}

} // namespace Ostrane::LongScroll
