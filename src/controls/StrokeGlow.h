#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPolygonF>

namespace Ostrane::Controls {

// A soft glow along a closed outline: the outline stroked into a mask and
// blurred with a Gaussian, since QPainter has no blur mask filter. Only the
// band the glow can reach is blurred, so a large card costs its perimeter,
// not its area.
class StrokeGlow
{
public:
    struct Glow
    {
        // Premultiplied; null when the outline has fewer than 3 points.
        QImage Pixels;
        // Where the image's top-left lies in the outline's coordinates.
        QPoint Origin;
    };

    StrokeGlow() = delete;

    // outline and width in device pixels; sigma of the blur in device pixels.
    static Glow Render(const QPolygonF& outline, const QColor& colour, double width, double sigma);
    // The same without the band optimisation: the whole mask blurred at once.
    static Glow RenderWhole(const QPolygonF& outline, const QColor& colour, double width, double sigma);

private:
    static Glow Mask(const QPolygonF& outline, const QColor& colour, double width, double sigma);
};

} // namespace Ostrane::Controls
