#pragma once

#include <QFlags>

namespace Ostrane::Services {

// Which part of the tool style the user just changed on a toolbar; the style
// applier restyles exactly these parts of the selected shape.
enum class AnnotationStylePart : int
{
    None = 0,
    Color = 1,
    Thickness = 2,
    ShapeKind = 4,
    ShapeLineStyle = 8,
    ShapeFill = 16,
    ArrowStyle = 32,
    CounterStyle = 64,
    CounterRadius = 128,
    CounterTailHead = 256,
    BlurSettings = 512,
    SpotlightSettings = 1024,
};
Q_DECLARE_FLAGS(AnnotationStyleParts, AnnotationStylePart)
Q_DECLARE_OPERATORS_FOR_FLAGS(AnnotationStyleParts)

} // namespace Ostrane::Services
