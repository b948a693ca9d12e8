#pragma once

#include "core/capture/annotations/AnnotationEditTarget.h"
#include "core/capture/annotations/AnnotationShape.h"

#include <QList>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

class AnnotationDocument;
class ArrowShape;
class BlurShape;
class CounterShape;
class RectangleShape;
class SpotlightShape;
class StrokeShape;

// Which shape lies under a point and which handle of a shape is grabbed.
// t scales every distance tolerance (1 in the capture overlay). Each search
// walks from the topmost shape down; a shape never counts as hit where one of
// its erasers has erased it.
class AnnotationHitTest
{
public:
    AnnotationHitTest() = delete;

    // The kind order beats the z-order: spotlight, blur, counter, arrow,
    // rectangle, stroke.
    static AnnotationShapePtr FindTopmost(const AnnotationDocument* document, FloatPoint p,
                                          const std::optional<QUuid>& selectedId, float t);
    static std::shared_ptr<const SpotlightShape> FindSpotlightShapeAt(const AnnotationDocument* document, FloatPoint p);
    static std::shared_ptr<const BlurShape> FindBlurShapeAt(const AnnotationDocument* document, FloatPoint p);
    static std::shared_ptr<const CounterShape> FindCounterShapeAt(const AnnotationDocument* document, FloatPoint p,
                                                                  float t);
    static std::shared_ptr<const ArrowShape> FindArrowShapeAt(const AnnotationDocument* document, FloatPoint p,
                                                              const std::optional<QUuid>& selectedId, float t);
    static std::shared_ptr<const RectangleShape> FindRectangleShapeAt(const AnnotationDocument* document, FloatPoint p,
                                                                      float t);
    static std::shared_ptr<const StrokeShape> FindStrokeShapeAt(const AnnotationDocument* document, FloatPoint p,
                                                                const std::optional<QUuid>& selectedId, float t);

    static AnnotationEditTarget HitTestEditTarget(const AnnotationShape& shape, FloatPoint p, float t,
                                                  bool handlesAllowed);
    // Left for Start, Right for End, Center for Control.
    static HandleDirection HitTestArrowHandle(const ArrowShape& arrow, FloatPoint p, float t);
    static HandleDirection HitTestBlurHandle(const FloatRect& rect, FloatPoint p, float t);
    static bool HitTestCounterTailHandle(const CounterShape& counter, FloatPoint p, float t);
    static bool HitTestCounterTailBendHandle(const CounterShape& counter, FloatPoint p, float t);

    // Marks include their left and top edges, not their right and bottom ones.
    static bool IsErasedAt(const AnnotationDocument* document, const QUuid& id, FloatPoint p);
    // All four edges included.
    static bool Contains(const FloatRect& rect, FloatPoint p);
    static float DistanceToSegment(FloatPoint a, FloatPoint b, FloatPoint p);
    // The largest finite float with fewer than two points.
    static float DistanceToPolyline(const QList<FloatPoint>& points, FloatPoint p);
};

} // namespace Ostrane::Core::Capture::Annotations
