#include "core/capture/annotations/CounterStyleSettings.h"

#include "core/capture/annotations/CounterShape.h"

namespace Ostrane::Core::Capture::Annotations {

std::shared_ptr<const CounterShape> CounterStyleSettings::NewShape(FloatPoint center, int number, float radius,
                                                                   QRgb color, std::optional<FloatPoint> tail) const
{
    return std::make_shared<const CounterShape>(center, number, radius, color, CounterShape::TextColorFor(Fill, color),
                                                QUuid(), Serial, Glyph, Fill, 2.0f, true, 0, QString(), 0.0f, tail,
                                                TailHead, true, CapsuleCorner, std::nullopt);
}

} // namespace Ostrane::Core::Capture::Annotations
