#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/ArrowPart.h"
#include "core/capture/annotations/FloatRect.h"

#include <QList>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// Turns a path into the outline parts of an arrow: shaft, then the head at
// the path's end, then (double-headed styles) the head at its start. Units
// are the caller's: renderers pass points and widths in their target pixels.
class ArrowHeadGeometry
{
public:
    ArrowHeadGeometry() = delete;

    // Maps head-local (u back into the path, v to the left) to target points.
    struct HeadFrame
    {
        FloatPoint Origin;
        FloatPoint Direction; // unit, pointing out of the path

        FloatPoint Map(float u, float v) const
        {
            return {Origin.X - u * Direction.X - v * Direction.Y, Origin.Y - u * Direction.Y + v * Direction.X};
        }
    };

    static QList<ArrowPart> BuildStraight(FloatPoint start, FloatPoint end, float width, float scale,
                                          ArrowAnnotationStyle style, bool allowDoubleHeads);
    static QList<ArrowPart> BuildBent(FloatPoint start, FloatPoint control, FloatPoint end, float width, float scale,
                                      ArrowAnnotationStyle style, bool allowDoubleHeads);
    static QList<ArrowPart> Build(const QList<FloatPoint>& points, float width, float scale, ArrowAnnotationStyle style,
                                  bool allowDoubleHeads);

    static bool IsDoubleHeadStyle(ArrowAnnotationStyle style);

    // The area the parts cover when drawn: fills by their points, strokes
    // grown by half their width (round joins and caps reach no farther).
    static std::optional<FloatRect> CoveredBounds(const QList<ArrowPart>& parts);

    static float PolylineLength(const QList<FloatPoint>& points);
    static float Dist(FloatPoint a, FloatPoint b);
    static FloatPoint PointOn(FloatPoint a, FloatPoint b, float f);
    static QList<FloatPoint> TrimRange(const QList<FloatPoint>& points, float from, float to);

    struct Sample
    {
        FloatPoint Point;
        FloatPoint SegmentVector;
    };
    static Sample SampleWithDirection(const QList<FloatPoint>& path, float length, float f);
    static std::optional<FloatPoint> TryTipDirection(const QList<FloatPoint>& points);
    static std::optional<FloatPoint> TryStartDirection(const QList<FloatPoint>& points);
    static HeadFrame Frame(FloatPoint endPoint, FloatPoint direction);

    static QList<FloatPoint> CurvedHead(const HeadFrame& frame, float headLength, float headHalfWidth, float neck);
    static void AddQuadraticArc(QList<FloatPoint>& points, FloatPoint p0, FloatPoint control, FloatPoint p1);
    static QList<FloatPoint> Circle(FloatPoint centre, float radius);
    static QList<FloatPoint> TaperRibbon(const QList<FloatPoint>& shaft, float width);
    static void AddNeckFillets(QList<ArrowPart>& parts, const HeadFrame& frame, float x, float shaftHalfWidth,
                               float headHalfWidth, float pathLength);
    static void AddFilletPart(QList<ArrowPart>& parts, const HeadFrame& frame, float x, float shaftHalfWidth,
                              float radius, float side);
};

} // namespace Ostrane::Core::Capture::Annotations
