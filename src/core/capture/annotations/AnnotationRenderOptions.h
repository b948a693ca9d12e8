#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

class CounterShape;

// Every size and position a counter's look depends on, shared by bounds, hit
// tests, the bake and the screen painter; and the outline width of text
// annotations.
class AnnotationRenderOptions
{
public:
    AnnotationRenderOptions() = delete;

    static QString GetCounterFontFamilyName(int fontKind);
    // An estimate: 1 em per CJK character, 0.68 em below U+2E80.
    static double GetCounterTextWidth(const QString& text, double fontSize);
    static float GetCounterNumberFontSize(const CounterShape& counter);
    static float GetCounterNoteFontSize(const CounterShape& counter);
    static float GetCounterTailWidth(float radius);
    static FloatRect GetCounterGlyphRect(const CounterShape& counter);
    static float GetCounterGlyphCornerRadius(const CounterShape& counter);
    // The tail polyline from the glyph's edge to the anchor; no points
    // without a shown tail.
    static QList<FloatPoint> GetCounterTailPoints(const CounterShape& counter);
    // The bend handle: TailControl, or the middle of a straight tail.
    static std::optional<FloatPoint> GetCounterTailControlPoint(const CounterShape& counter);
    static double GetTextStrokeRenderThickness(double strokeSetting, double fontSize);
};

} // namespace Ostrane::Core::Capture::Annotations
