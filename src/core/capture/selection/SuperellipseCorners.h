#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <utility>
#include <vector>

namespace Ostrane::Core::Capture {

// Geometry of cards whose corners are quarter arcs of the superellipse
// |x/r|^5 + |y/r|^5 = 1: their curvature grows out of the straight edge
// instead of starting abruptly like a circle's. Outlines run clockwise on
// screen (y down) from the top end of the left edge. Pure functions, any
// thread.
class SuperellipseCorners
{
public:
    static constexpr float Exponent = 5.0f;
    // Below this radius corners are square.
    static constexpr float MinRoundRadius = 0.5f;

    struct OutlineWithNormals
    {
        QPolygonF Points;
        QList<QPointF> Normals; // unit outward normal of each point
    };

    struct StrokeRing
    {
        QPolygonF Inner;
        QPolygonF Outer;
    };

    // Distances to the corner arc of one radius, as DistanceToSuperellipseArc
    // gives them, with every arc point the search visits worked out once:
    // for the many points of a distance field. Not thread-safe.
    class ArcDistanceCache
    {
    public:
        explicit ArcDistanceCache(float r);
        float Distance(float dx, float dy);

    private:
        // The first two probes, then ten levels of the search's tree.
        static constexpr int ProbeSlots = 2 << 10;
        float m_r;
        std::vector<std::pair<float, float>> m_points;
        std::vector<bool> m_known;
    };

    SuperellipseCorners() = delete;

    // count + 1 arc points (r cos^0.4, r sin^0.4) for angles 0..pi/2; a count
    // <= 0 picks max(8, ceil(r / 2)). Empty for r <= 0.5.
    static QList<QPointF> BuildCornerOutlinePoints(float r, int count = 0);
    static QPolygonF BuildOutline(const QRectF& rect, float r);
    static OutlineWithNormals BuildOutlineWithNormals(const QRectF& rect, float r);

    // A convex outline moved inwards by distance (outwards when negative),
    // keeping mitred corners; empty when fewer than 3 points remain.
    static QPolygonF OffsetOutlineConvex(const QPolygonF& outline, float distance);
    // A convex outline grown outwards by distance >= 0 in one pass: growing
    // never drops an edge, so each point moves to where its two edges' offset
    // lines meet (mitred corners), as OffsetOutlineConvex would place it.
    static QPolygonF GrowOutlineConvex(const QPolygonF& outline, float distance);
    // The outline shrunk by inset and the outline grown by width.
    static StrokeRing BuildStrokeRing(const QRectF& rect, float r, float inset, float width);

    // Signed distance from (dx, dy), taken from the corner's centre towards
    // the outside, to the corner arc of radius r; negative inside.
    static float DistanceToSuperellipseArc(float dx, float dy, float r);
    static float EvalSuperellipseD2(float theta, float dx, float dy, float r);
    // Distance from point to the rounded rectangle's outline, negative
    // inside (except for square corners, where inside is 0).
    static float DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r);
    static float DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r, ArcDistanceCache& cache);
    // How far the arc's 45 degree point lies inside the square corner, per axis.
    static float CornerRecedePx(float r);

private:
    static float DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r, ArcDistanceCache* cache);
};

} // namespace Ostrane::Core::Capture
