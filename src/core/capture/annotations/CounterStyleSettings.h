#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QRgb>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {

class CounterShape;

// The counter tool's style, copied into every new counter.
struct CounterStyleSettings
{
    CounterSerialKind Serial = CounterSerialKind::Number;
    CounterGlyphShape Glyph = CounterGlyphShape::Circle;
    CounterFillMode Fill = CounterFillMode::Solid;
    int StartValue = 1; // the first counter's number
    float CapsuleCorner = 100.0f;
    ArrowAnnotationStyle TailHead = ArrowAnnotationStyle::Sharp;

    friend bool operator==(const CounterStyleSettings&, const CounterStyleSettings&) = default;

    // A counter with a new id and its tail shown.
    std::shared_ptr<const CounterShape> NewShape(FloatPoint center, int number, float radius, QRgb color,
                                                 std::optional<FloatPoint> tail = std::nullopt) const;
};

} // namespace Ostrane::Core::Capture::Annotations
