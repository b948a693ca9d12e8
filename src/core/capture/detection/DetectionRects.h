#pragma once

#include <QRect>

namespace Ostrane::Core::Capture {

// The "no rectangle" the platform's element queries answer with.
inline bool IsAllZero(const QRect& rect)
{
    return rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0;
}

} // namespace Ostrane::Core::Capture
