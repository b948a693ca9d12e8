#include "core/capture/annotations/AnnotationHitTest.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr float CounterGrab = 15;
constexpr float CounterTailGrab = 8;
constexpr float ArrowShaftGrab = 30;
constexpr float RectangleBand = 25;
constexpr float StrokeGrab = 15;
constexpr float StrokeMinGrab = 30;
constexpr float SelectedFrameGrab = 8;
constexpr float PointHandleGrab = 10;
constexpr float ResizeHandleGrab = 7;
constexpr int ArrowShaftChords = 10;

// The float widened to double in its shortest round-trip form; exponents
// only for very small and very large values.
QString LogNumber(float value)
{
    const double v = value;
    const double magnitude = std::abs(v);
    if (v == 0 || (magnitude >= 1e-5 && magnitude < 1e15))
        return QString::number(v, 'f', QLocale::FloatingPointShortest);
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toUpper();
}

QString LogPoint(FloatPoint p)
{
    return u" at ("_qs + LogNumber(p.X) + u", "_qs + LogNumber(p.Y) + u")"_qs;
}

QString LogId(const AnnotationShape& shape)
{
    return shape.Id().toString(QUuid::WithoutBraces);
}

QString LogRect(const FloatRect& r)
{
    return u"{X="_qs + LogNumber(r.X) + u",Y="_qs + LogNumber(r.Y) + u",Width="_qs + LogNumber(r.Width) +
           u",Height="_qs + LogNumber(r.Height) + u"}"_qs;
}

bool IsSelected(const AnnotationShape& shape, const std::optional<QUuid>& selectedId)
{
    return selectedId && !selectedId->isNull() && shape.Id() == *selectedId;
}

bool Within(FloatPoint a, FloatPoint b, float radius)
{
    return (b - a).LengthSquared() <= radius * radius;
}

float SquaredDistanceToSegment(FloatPoint a, FloatPoint b, FloatPoint p)
{
    const FloatPoint ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    if (lengthSquared <= 0.000001f)
        return (p - a).LengthSquared();
    const FloatPoint ap = p - a;
    const float u = std::clamp((ap.X * ab.X + ap.Y * ab.Y) / lengthSquared, 0.0f, 1.0f);
    return (p - (a + ab * u)).LengthSquared();
}

// Walks the document from the top and returns the first shape of the kind
// that passes the test and is not erased at p.
template<typename Shape, typename Test>
std::shared_ptr<const Shape> FindTopmostOf(const AnnotationDocument& document, AnnotationShapeKind kind, FloatPoint p,
                                           Test&& test)
{
    const QList<AnnotationShapePtr>& shapes = document.Shapes();
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        const AnnotationShapePtr& shape = shapes[i];
        if (shape->Kind() != kind)
            continue;
        auto typed = std::static_pointer_cast<const Shape>(shape);
        if (test(*typed) && !AnnotationHitTest::IsErasedAt(&document, typed->Id(), p))
            return typed;
    }
    return nullptr;
}

} // namespace

AnnotationShapePtr AnnotationHitTest::FindTopmost(const AnnotationDocument* document, FloatPoint p,
                                                  const std::optional<QUuid>& selectedId, float t)
{
    if (!document)
        return nullptr;
    if (auto spotlight = FindSpotlightShapeAt(document, p))
        return spotlight;
    if (auto blur = FindBlurShapeAt(document, p))
        return blur;
    if (auto counter = FindCounterShapeAt(document, p, t))
        return counter;
    if (auto arrow = FindArrowShapeAt(document, p, selectedId, t))
        return arrow;
    if (auto rectangle = FindRectangleShapeAt(document, p, t))
        return rectangle;
    return FindStrokeShapeAt(document, p, selectedId, t);
}

std::shared_ptr<const SpotlightShape> AnnotationHitTest::FindSpotlightShapeAt(const AnnotationDocument* document,
                                                                              FloatPoint p)
{
    if (!document)
        return nullptr;
    return FindTopmostOf<SpotlightShape>(*document, AnnotationShapeKind::Spotlight, p,
                                         [&](const SpotlightShape& s) { return Contains(s.Rect(), p); });
}

std::shared_ptr<const BlurShape> AnnotationHitTest::FindBlurShapeAt(const AnnotationDocument* document, FloatPoint p)
{
    if (!document)
        return nullptr;
    return FindTopmostOf<BlurShape>(*document, AnnotationShapeKind::Blur, p,
                                    [&](const BlurShape& b) { return Contains(b.Rect(), p); });
}

std::shared_ptr<const CounterShape> AnnotationHitTest::FindCounterShapeAt(const AnnotationDocument* document,
                                                                          FloatPoint p, float t)
{
    if (!document)
        return nullptr;
    auto found = FindTopmostOf<CounterShape>(*document, AnnotationShapeKind::Counter, p, [&](const CounterShape& c) {
        if (Within(c.Center(), p, c.Radius() + CounterGrab * t))
            return true;
        // An empty note has no box, not a box at the origin.
        if (!c.Note().isEmpty() && Contains(c.NoteRect(), p))
            return true;
        return DistanceToPolyline(AnnotationRenderOptions::GetCounterTailPoints(c), p) <= CounterTailGrab * t;
    });
    if (found)
        AppLogger::Info(u"FindCounterShapeAt: 找到序号 id="_qs + LogId(*found) + LogPoint(p));
    else
        AppLogger::Info(u"FindCounterShapeAt: 未找到序号"_qs + LogPoint(p));
    return found;
}

std::shared_ptr<const ArrowShape> AnnotationHitTest::FindArrowShapeAt(const AnnotationDocument* document, FloatPoint p,
                                                                      const std::optional<QUuid>& selectedId, float t)
{
    if (!document)
        return nullptr;
    bool byHandle = false;
    auto found = FindTopmostOf<ArrowShape>(*document, AnnotationShapeKind::Arrow, p, [&](const ArrowShape& a) {
        if (IsSelected(a, selectedId) && HitTestArrowHandle(a, p, t) != HandleDirection::None) {
            byHandle = true;
            return true;
        }
        byHandle = false;
        std::array<FloatPoint, ArrowShaftChords + 1> samples;
        for (int i = 0; i <= ArrowShaftChords; ++i)
            samples[i] = QuadraticPoint(a.Start(), a.Control(), a.End(), static_cast<float>(i) / ArrowShaftChords);
        float nearest = std::numeric_limits<float>::max();
        for (int i = 0; i < ArrowShaftChords; ++i)
            nearest = std::min(nearest, DistanceToSegment(samples[i], samples[i + 1], p));
        return nearest <= ArrowShaftGrab * t;
    });
    if (found && byHandle)
        return found;
    if (found)
        AppLogger::Info(u"FindArrowShapeAt: 找到箭头 id="_qs + LogId(*found) + LogPoint(p));
    else
        AppLogger::Info(u"FindArrowShapeAt: 未找到箭头"_qs + LogPoint(p));
    return found;
}

std::shared_ptr<const RectangleShape> AnnotationHitTest::FindRectangleShapeAt(const AnnotationDocument* document,
                                                                              FloatPoint p, float t)
{
    if (!document)
        return nullptr;
    const float g = RectangleBand * t;
    auto found =
        FindTopmostOf<RectangleShape>(*document, AnnotationShapeKind::Rectangle, p, [&](const RectangleShape& s) {
            const FloatRect& r = s.Rect();
            const bool inRows = r.Y - g <= p.Y && p.Y <= r.Bottom() + g;
            const bool inColumns = r.X - g <= p.X && p.X <= r.Right() + g;
            if ((std::abs(p.X - r.X) <= g || std::abs(p.X - r.Right()) <= g) && inRows)
                return true;
            if ((std::abs(p.Y - r.Y) <= g || std::abs(p.Y - r.Bottom()) <= g) && inColumns)
                return true;
            return s.FillOpacity() > 0 && Contains(r, p);
        });
    if (found)
        AppLogger::Info(u"FindRectangleShapeAt: 找到矩形 id="_qs + LogId(*found) + LogPoint(p) + u", rect="_qs +
                        LogRect(found->Rect()));
    else
        AppLogger::Info(u"FindRectangleShapeAt: 未找到矩形"_qs + LogPoint(p));
    return found;
}

std::shared_ptr<const StrokeShape> AnnotationHitTest::FindStrokeShapeAt(const AnnotationDocument* document,
                                                                        FloatPoint p,
                                                                        const std::optional<QUuid>& selectedId, float t)
{
    if (!document)
        return nullptr;
    enum class StrokeHit
    {
        SelectedFrame,
        SinglePoint,
        Segment,
    };
    StrokeHit how = StrokeHit::Segment;
    auto found = FindTopmostOf<StrokeShape>(*document, AnnotationShapeKind::Stroke, p, [&](const StrokeShape& s) {
        const QList<StrokePoint>& points = s.Points();
        if (points.isEmpty())
            return false;
        const float g = std::max(s.Thickness() / 2 + StrokeGrab * t, StrokeMinGrab * t);
        const FloatRect bounds = s.Bounds();
        if (!Contains(bounds.Inflated(g), p))
            return false;
        // The selected stroke can be grabbed at the frame the layer draws around it.
        const float frame = SelectedFrameGrab * t;
        if (IsSelected(s, selectedId) &&
            (std::abs(p.X - bounds.Left()) <= frame || std::abs(p.X - bounds.Right()) <= frame ||
             std::abs(p.Y - bounds.Top()) <= frame || std::abs(p.Y - bounds.Bottom()) <= frame)) {
            how = StrokeHit::SelectedFrame;
            return true;
        }
        const float limit = g * g;
        if (points.size() == 1) {
            how = StrokeHit::SinglePoint;
            return (p - FloatPoint{points[0].X, points[0].Y}).LengthSquared() <= limit;
        }
        how = StrokeHit::Segment;
        for (qsizetype i = 1; i < points.size(); ++i) {
            const FloatPoint a{points[i - 1].X, points[i - 1].Y};
            const FloatPoint b{points[i].X, points[i].Y};
            if (SquaredDistanceToSegment(a, b, p) <= limit)
                return true;
        }
        return false;
    });
    if (!found) {
        AppLogger::Info(u"FindStrokeShapeAt: 未找到画笔"_qs + LogPoint(p));
        return nullptr;
    }
    switch (how) {
    case StrokeHit::SelectedFrame:
        AppLogger::Info(u"FindStrokeShapeAt: 命中已选中画笔外接框 id="_qs + LogId(*found) + LogPoint(p));
        break;
    case StrokeHit::SinglePoint:
        AppLogger::Info(u"FindStrokeShapeAt: 找到单点画笔 id="_qs + LogId(*found) + LogPoint(p));
        break;
    case StrokeHit::Segment:
        AppLogger::Info(u"FindStrokeShapeAt: 找到画笔线段 id="_qs + LogId(*found) + LogPoint(p));
        break;
    }
    return found;
}

AnnotationEditTarget AnnotationHitTest::HitTestEditTarget(const AnnotationShape& shape, FloatPoint p, float t,
                                                          bool handlesAllowed)
{
    const AnnotationEditTarget move{AnnotationEditKind::Move, HandleDirection::None};
    if (!handlesAllowed)
        return move;
    switch (shape.Kind()) {
    case AnnotationShapeKind::Arrow:
        switch (HitTestArrowHandle(static_cast<const ArrowShape&>(shape), p, t)) {
        case HandleDirection::Left:
            return {AnnotationEditKind::ArrowStart, HandleDirection::None};
        case HandleDirection::Right:
            return {AnnotationEditKind::ArrowEnd, HandleDirection::None};
        case HandleDirection::Center:
            return {AnnotationEditKind::ArrowBend, HandleDirection::None};
        default:
            return move;
        }
    case AnnotationShapeKind::Spotlight:
    case AnnotationShapeKind::Blur:
    case AnnotationShapeKind::Rectangle: {
        const FloatRect rect =
            shape.Kind() == AnnotationShapeKind::Spotlight ? static_cast<const SpotlightShape&>(shape).Rect()
            : shape.Kind() == AnnotationShapeKind::Blur    ? static_cast<const BlurShape&>(shape).Rect()
                                                           : static_cast<const RectangleShape&>(shape).Rect();
        const HandleDirection handle = HitTestBlurHandle(rect, p, t);
        return handle == HandleDirection::None ? move : AnnotationEditTarget{AnnotationEditKind::Resize, handle};
    }
    case AnnotationShapeKind::Counter: {
        const auto& counter = static_cast<const CounterShape&>(shape);
        if (HitTestCounterTailHandle(counter, p, t))
            return {AnnotationEditKind::CounterTail, HandleDirection::None};
        if (HitTestCounterTailBendHandle(counter, p, t))
            return {AnnotationEditKind::CounterTailBend, HandleDirection::None};
        return move;
    }
    case AnnotationShapeKind::Stroke:
    case AnnotationShapeKind::Erasure:
        break;
    }
    return move;
}

HandleDirection AnnotationHitTest::HitTestArrowHandle(const ArrowShape& arrow, FloatPoint p, float t)
{
    const float r = PointHandleGrab * t;
    if (Within(arrow.Start(), p, r))
        return HandleDirection::Left;
    if (Within(arrow.End(), p, r))
        return HandleDirection::Right;
    if (Within(arrow.Control(), p, r))
        return HandleDirection::Center;
    return HandleDirection::None;
}

HandleDirection AnnotationHitTest::HitTestBlurHandle(const FloatRect& rect, FloatPoint p, float t)
{
    if (!(rect.Width > 0) || !(rect.Height > 0))
        return HandleDirection::None;
    const float x = rect.X;
    const float y = rect.Y;
    const float w = rect.Width;
    const float h = rect.Height;
    const std::array<std::pair<HandleDirection, FloatPoint>, 8> handles{{
        {HandleDirection::TopLeft, {x, y}},
        {HandleDirection::Top, {x + w / 2, y}},
        {HandleDirection::TopRight, {x + w, y}},
        {HandleDirection::Right, {x + w, y + h / 2}},
        {HandleDirection::BottomRight, {x + w, y + h}},
        {HandleDirection::Bottom, {x + w / 2, y + h}},
        {HandleDirection::BottomLeft, {x, y + h}},
        {HandleDirection::Left, {x, y + h / 2}},
    }};
    const float r = ResizeHandleGrab * t;
    for (const auto& [handle, centre] : handles) {
        if (Within(centre, p, r))
            return handle;
    }
    return HandleDirection::None;
}

bool AnnotationHitTest::HitTestCounterTailHandle(const CounterShape& counter, FloatPoint p, float t)
{
    if (!counter.Tail() || !counter.TailShown())
        return false;
    return Within(*counter.Tail(), p, PointHandleGrab * t);
}

bool AnnotationHitTest::HitTestCounterTailBendHandle(const CounterShape& counter, FloatPoint p, float t)
{
    const std::optional<FloatPoint> control = AnnotationRenderOptions::GetCounterTailControlPoint(counter);
    return control && Within(*control, p, PointHandleGrab * t);
}

bool AnnotationHitTest::IsErasedAt(const AnnotationDocument* document, const QUuid& id, FloatPoint p)
{
    if (!document)
        return false;
    for (const AnnotationShapePtr& shape : document->Shapes()) {
        if (shape->Kind() != AnnotationShapeKind::Erasure)
            continue;
        const auto& eraser = static_cast<const ErasureShape&>(*shape);
        if (!eraser.TargetShapeIds().contains(id))
            continue;
        for (const ErasureMark& mark : eraser.Marks()) {
            const FloatRect& b = mark.Bounds;
            if (!(b.X <= p.X && p.X < b.Right() && b.Y <= p.Y && p.Y < b.Bottom()))
                continue;
            if (!mark.IsCircle)
                return true;
            const float nx = (p.X - (b.X + b.Width / 2)) / std::max(1.0f, b.Width / 2);
            const float ny = (p.Y - (b.Y + b.Height / 2)) / std::max(1.0f, b.Height / 2);
            if (nx * nx + ny * ny <= 1)
                return true;
        }
    }
    return false;
}

bool AnnotationHitTest::Contains(const FloatRect& rect, FloatPoint p)
{
    return rect.ContainsInclusive(p);
}

float AnnotationHitTest::DistanceToSegment(FloatPoint a, FloatPoint b, FloatPoint p)
{
    const FloatPoint ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    if (lengthSquared <= 0.0001f)
        return (p - a).Length();
    const FloatPoint ap = p - a;
    const float u = std::clamp((ap.X * ab.X + ap.Y * ab.Y) / lengthSquared, 0.0f, 1.0f);
    return (p - (a + ab * u)).Length();
}

float AnnotationHitTest::DistanceToPolyline(const QList<FloatPoint>& points, FloatPoint p)
{
    float nearest = std::numeric_limits<float>::max();
    for (qsizetype i = 1; i < points.size(); ++i)
        nearest = std::min(nearest, DistanceToSegment(points[i - 1], points[i], p));
    return nearest;
}

} // namespace Ostrane::Core::Capture::Annotations
