#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

namespace Ostrane::Core {

// A rectangle as log lines write it: "{X=1,Y=2,Width=3,Height=4}".
inline QString RectLogText(const QRect& rect)
{
    return QStringLiteral("{X=%1,Y=%2,Width=%3,Height=%4}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The same for rectangles and points in fractional pixels, shortest form.
inline QString RectLogText(const QRectF& rect)
{
    return QStringLiteral("{X=%1,Y=%2,Width=%3,Height=%4}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

inline QString PointLogText(const QPointF& point)
{
    return QStringLiteral("{X=%1,Y=%2}").arg(point.x()).arg(point.y());
}

} // namespace Ostrane::Core
