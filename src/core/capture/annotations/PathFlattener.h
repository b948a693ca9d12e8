#pragma once

#include <QPainterPath>
#include <QPolygonF>

namespace Ostrane::Core::Capture::Annotations {

// Curves of a path as line segments within a given distance of the curve,
// and the convexity test that lets a renderer skip tiles inside a shape.
class PathFlattener
{
public:
    static constexpr double DefaultFlatness = 1.0 / 64;

    PathFlattener() = delete;

    // Same figures and fill rule; every cubic replaced by line segments that
    // stay within flatness of it.
    static QPainterPath Flatten(const QPainterPath& path, double flatness = DefaultFlatness);
    // True for one closed figure whose corners all turn the same way once
    // around (no dents, no self-crossing).
    static bool IsConvex(const QPainterPath& path);
};

} // namespace Ostrane::Core::Capture::Annotations
