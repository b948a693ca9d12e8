#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRgb>

class QPainterPath;

namespace Ostrane::Controls {

// Renders the top-left corner of a soft halo (glow or drop shadow) around a
// card with continuous corners. Users mirror the tile into the four corners
// and stretch its last column and last row along the straight sides, so only
// this small square is ever drawn, whatever the card's size.
class HaloTiles
{
public:
    struct Tile
    {
        // Square, premultiplied, transparent where no ring reaches; the card
        // outline's corner lies at (Pad, Pad).
        QImage Bitmap;
        int Pad = 0;
        // The corner radius rounded up to a whole pixel.
        int Radius = 0;
        // Side of the tile: Pad + Radius + 1, so the last column and row hold
        // the cross-section of a straight edge.
        int Size = 0;
    };

    static constexpr int RingCount = 30;

    HaloTiles() = delete;

    static int PadPx(float stroke, float extent);

    // radius: card corner radius; stroke: the halo starts this far outside
    // the outline; extent: width of the halo band; sigma: softness of the
    // fall-off; colour: ARGB, its alpha scales the halo.
    static Tile Build(float radius, float stroke, float extent, float sigma, QRgb colour);

private:
    // Adds the outline grown by stroke + ringOffset: the polygon moved along
    // its normals, or (without one) a square whose corners round by the ring
    // offset only.
    static void AddContour(QPainterPath& path, int pad, double side, float stroke, double ringOffset,
                           const QPolygonF& polygon, const QList<QPointF>& normals);
};

} // namespace Ostrane::Controls
