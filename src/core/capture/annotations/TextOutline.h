#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace Ostrane::Core::Capture::Annotations {

// Text as filled outlines at any fractional pixel size: the outline is built
// once at a reference size, where hinting and integer pixel sizes do not
// matter, and scaled. Counter labels and notes are drawn this way, on the
// screen and in the output alike.
class TextOutline
{
public:
    static constexpr int ReferencePixelSize = 256;

    // Both as fractions of the em height.
    struct Metrics
    {
        double AscentRatio = 0;
        double LineSpacingRatio = 0;
    };

    TextOutline() = delete;

    static QFont ReferenceFont(const QString& family, bool bold);
    static Metrics MetricsOf(const QString& family, bool bold);
    // The outline at pixelSize, its baseline starting at baselineOrigin.
    static QPainterPath Build(const QString& text, const QString& family, bool bold, double pixelSize,
                              QPointF baselineOrigin);
    static double Advance(const QString& text, const QString& family, bool bold, double pixelSize);
};

} // namespace Ostrane::Core::Capture::Annotations
