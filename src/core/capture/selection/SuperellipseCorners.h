#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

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
    // How far the arc's 45 degree point lies inside the square corner, per axis.
    static float CornerRecedePx(float r);
};

} // namespace Ostrane::Core::Capture
