#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPolygonF>
#include <QRect>

#include <vector>

class QPainter;

namespace Ostrane::Controls {

// A soft glow along a closed outline: the outline stroked into a mask and
// blurred with a Gaussian, since QPainter has no blur mask filter. Around a
// large card only the four strips the glow can reach are made, so its cost
// follows the card's perimeter, not its area.
class StrokeGlow
{
public:
    struct Piece
    {
        // Premultiplied.
        QImage Pixels;
        // Where its top-left lies in the outline's coordinates.
        QPoint Origin;
    };

    struct Glow
    {
        // Side by side, never overlapping; none when the outline has fewer
        // than 3 points.
        std::vector<Piece> Pieces;
        // What the pieces cover together.
        QRect Bounds;

        bool IsEmpty() const { return Pieces.empty(); }
        void Draw(QPainter& painter) const;
        // The pieces as one image over Bounds.
        QImage Flatten() const;
    };

    StrokeGlow() = delete;

    // outline and width in device pixels; sigma of the blur in device pixels.
    static Glow Render(const QPolygonF& outline, const QColor& colour, double width, double sigma);
    // The same as one piece: the whole mask blurred at once.
    static Glow RenderWhole(const QPolygonF& outline, const QColor& colour, double width, double sigma);

private:
    // The blurred glow inside area (outline coordinates) of the whole bounds.
    static Piece RenderArea(const QPolygonF& outline, const QColor& colour, double width, double sigma,
                            const QRect& bounds, const QRect& area);
    static QRect BoundsOf(const QPolygonF& outline, double width, double sigma);
};

} // namespace Ostrane::Controls
