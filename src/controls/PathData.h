#pragma once

#include <QPainterPath>
#include <QString>

#include <optional>

namespace Ostrane::Controls {

// Reads vector path data in the SVG path syntax (M, L, H, V, C, S, Q, T, A,
// Z, absolute and relative, with implicit repeats) into an even-odd path.
class PathData
{
public:
    PathData() = delete;

    // None for text that is not path data.
    static std::optional<QPainterPath> Parse(const QString& data);
};

} // namespace Ostrane::Controls
