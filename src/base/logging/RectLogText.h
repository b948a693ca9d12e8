#pragma once

#include <QRect>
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

} // namespace Ostrane::Core
