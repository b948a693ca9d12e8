#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QPointF>
#include <QRectF>
#include <QRgb>

#include <functional>

class QPainter;

namespace Ostrane::Core::Capture::Annotations {
class CounterShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Controls {

// Paints a numbered counter on a view: tail, glyph, label and note. Text is
// drawn as outlines at fractional sizes, so a zoomed counter keeps its
// proportions and its label stays centred in the glyph.
class CounterPainter
{
public:
    using MapPoint = std::function<QPointF(Core::Capture::Annotations::FloatPoint)>;

    CounterPainter() = delete;

    // scale: view units per image pixel; map: an image point to the view.
    static void Paint(QPainter& context, const Core::Capture::Annotations::CounterShape& counter, double scale,
                      const MapPoint& map);
    static void DrawText(QPainter& context, const QString& text, const QString& family, bool bold, QRgb color,
                         QPointF baselineOrigin, double fontSize, bool outlined);
    static void DrawTail(QPainter& context, const Core::Capture::Annotations::CounterShape& counter, double scale,
                         const MapPoint& map);
    static QRectF ToDip(const Core::Capture::Annotations::FloatRect& rect, const MapPoint& map);
};

} // namespace Ostrane::Controls
