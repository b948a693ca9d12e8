#pragma once

#include "core/capture/annotations/FloatPoint.h"

#include <QList>

#include <cstdint>

namespace Ostrane::Core::Capture::Annotations {

enum class ArrowPartKind : std::int32_t
{
    Fill = 0,         // fill the polygon
    Stroke = 1,       // stroke the open polyline
    StrokeClosed = 2, // stroke the closed polygon
};

// One outline piece of an arrow or counter tail, in the target's coordinates.
// Renderers join stroke corners round.
struct ArrowPart
{
    QList<FloatPoint> Points;
    float Width = 0; // 0 for Fill parts
    ArrowPartKind Kind = ArrowPartKind::Fill;
    bool RoundCap = false;

    friend bool operator==(const ArrowPart&, const ArrowPart&) = default;
};

} // namespace Ostrane::Core::Capture::Annotations
