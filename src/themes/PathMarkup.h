#pragma once

#include <QPainterPath>
#include <QStringView>

#include <optional>

namespace Ostrane::Controls {

// Reads path markup ("M0,2 L4,6 L8,2", "M12,2 A10,10 0 1 1 12,22 Z"): the
// move, line, horizontal, vertical, cubic, smooth cubic, quadratic, smooth
// quadratic, arc and close commands in absolute (upper case) and relative
// (lower case) form, and a leading fill rule "F0" (even-odd) or "F1"
// (non-zero). Markup that does not parse gives no path.
class PathMarkup
{
public:
    PathMarkup() = delete;

    static std::optional<QPainterPath> Parse(QStringView markup);
};

} // namespace Ostrane::Controls
