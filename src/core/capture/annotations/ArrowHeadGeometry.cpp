#include "core/capture/annotations/ArrowHeadGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr float DegenerateLength = 0.001f;
constexpr int BentSamples = 48;
constexpr int ArcSteps = 12;
constexpr int CircleSteps = 24;
constexpr int RibbonSteps = 32;
constexpr int FilletSteps = 8;

// The sizes of one build, from the width w, the scale k and the path length.
struct HeadSizes
{
    float ShaftWidth = 0;   // W
    float OutlineWidth = 0; // W2, stroke width of outlined heads
    float Length = 0;       // HL
    float HalfWidth = 0;    // HW
    float Neck = 0;
    float DotRadius = 0;
    float RingCentre = 0;
    float RingRadius = 0;
    float Trim = 0; // how much of the path the head covers
};

HeadSizes SizesFor(float w, float k, float pathLength, ArrowAnnotationStyle style)
{
    using enum ArrowAnnotationStyle;
    HeadSizes s;
    s.ShaftWidth = std::clamp(w, 0.5f, 45.0f);
    s.OutlineWidth = std::max(0.75f, s.ShaftWidth);
    const bool curved = style == Designed || style == Curve;
    const float c = curved ? 4.9f : 3.5f;
    s.Length = std::max(std::min(c * s.ShaftWidth, 0.3f * pathLength), 11.0f * k);
    s.HalfWidth = s.Length / 2;
    s.Neck = curved ? 0.33f * s.Length : (style == Notch ? 0.12f * s.Length : 0.0f);
    if (style == Diamond || style == OpenDiamond) {
        s.Length = 4.8f * s.ShaftWidth;
        s.HalfWidth = 1.3f * s.ShaftWidth;
    }
    s.DotRadius = 1.4f * s.ShaftWidth;
    s.RingCentre = 0.5f * s.OutlineWidth + 1.3f * s.ShaftWidth;
    s.RingRadius = 1.3f * s.ShaftWidth;
    switch (style) {
    case Chevron:
        s.Trim = 0;
        break;
    case Dot:
        s.Trim = k;
        break;
    case Ring:
        s.Trim = 2 * s.RingCentre - k;
        break;
    default:
        s.Trim = s.Length - s.Neck;
        break;
    }
    return s;
}

QList<FloatPoint> Mapped(const ArrowHeadGeometry::HeadFrame& frame, std::initializer_list<FloatPoint> local)
{
    QList<FloatPoint> points;
    points.reserve(static_cast<qsizetype>(local.size()));
    for (const FloatPoint& p : local)
        points.append(frame.Map(p.X, p.Y));
    return points;
}

void AddHead(QList<ArrowPart>& parts, const ArrowHeadGeometry::HeadFrame& frame, const HeadSizes& s,
             ArrowAnnotationStyle style, float pathLength)
{
    using enum ArrowAnnotationStyle;
    const float hl = s.Length;
    const float hw = s.HalfWidth;
    const float h = s.ShaftWidth / 2;
    switch (style) {
    case Designed:
    case Sharp:
    case Notch:
    case Taper:
        parts.append({Mapped(frame, {{0, 0}, {hl, hw}, {hl - s.Neck, 0}, {hl, -hw}}), 0, ArrowPartKind::Fill, false});
        if (s.Neck <= 0)
            ArrowHeadGeometry::AddNeckFillets(parts, frame, hl, h, hw, pathLength);
        break;
    case Curve:
        parts.append({ArrowHeadGeometry::CurvedHead(frame, hl, hw, s.Neck), 0, ArrowPartKind::Fill, false});
        break;
    case Chevron:
        parts.append({Mapped(frame, {{hl, hw}, {0, 0}, {hl, -hw}}), s.OutlineWidth, ArrowPartKind::Stroke, true});
        break;
    case OpenTriangle:
        parts.append({Mapped(frame, {{0, 0}, {hl, hw}, {hl, -hw}}), s.OutlineWidth, ArrowPartKind::StrokeClosed, true});
        ArrowHeadGeometry::AddNeckFillets(parts, frame, hl + s.OutlineWidth / 2, h, hw, pathLength);
        break;
    case Diamond:
        parts.append({Mapped(frame, {{0, 0}, {hl / 2, hw}, {hl, 0}, {hl / 2, -hw}}), 0, ArrowPartKind::Fill, false});
        break;
    case OpenDiamond:
        parts.append({Mapped(frame, {{0, 0}, {hl / 2, hw}, {hl, 0}, {hl / 2, -hw}}), s.OutlineWidth,
                      ArrowPartKind::StrokeClosed, true});
        break;
    case Dot:
        parts.append(
            {ArrowHeadGeometry::Circle(frame.Map(s.DotRadius, 0), s.DotRadius), 0, ArrowPartKind::Fill, false});
        break;
    case Ring:
        parts.append({ArrowHeadGeometry::Circle(frame.Map(s.RingCentre, 0), s.RingRadius), s.OutlineWidth,
                      ArrowPartKind::StrokeClosed, true});
        break;
    }
}

} // namespace

QList<ArrowPart> ArrowHeadGeometry::BuildStraight(FloatPoint start, FloatPoint end, float width, float scale,
                                                  ArrowAnnotationStyle style, bool allowDoubleHeads)
{
    return Build({start, end}, width, scale, style, allowDoubleHeads);
}

QList<ArrowPart> ArrowHeadGeometry::BuildBent(FloatPoint start, FloatPoint control, FloatPoint end, float width,
                                              float scale, ArrowAnnotationStyle style, bool allowDoubleHeads)
{
    QList<FloatPoint> points;
    points.reserve(BentSamples);
    for (int i = 0; i < BentSamples; ++i)
        points.append(QuadraticPoint(start, control, end, static_cast<float>(i) / (BentSamples - 1)));
    return Build(points, width, scale, style, allowDoubleHeads);
}

QList<ArrowPart> ArrowHeadGeometry::Build(const QList<FloatPoint>& points, float width, float scale,
                                          ArrowAnnotationStyle style, bool allowDoubleHeads)
{
    QList<ArrowPart> parts;
    if (points.size() < 2 || !(scale > 0))
        return parts;
    const float length = PolylineLength(points);
    const std::optional<FloatPoint> tip = TryTipDirection(points);
    if (!(length > DegenerateLength) || !tip)
        return parts;

    const HeadSizes sizes = SizesFor(width, scale, length, style);
    std::optional<HeadFrame> startFrame;
    if (allowDoubleHeads && IsDoubleHeadStyle(style)) {
        if (const std::optional<FloatPoint> s = TryStartDirection(points))
            startFrame = Frame(points.front(), FloatPoint{} - *s);
    }

    const QList<FloatPoint> shaft = TrimRange(points, startFrame ? sizes.Trim : 0.0f, length - sizes.Trim);
    if (PolylineLength(shaft) > 0.5f * scale) {
        if (style == ArrowAnnotationStyle::Taper)
            parts.append({TaperRibbon(shaft, sizes.ShaftWidth), 0, ArrowPartKind::Fill, false});
        else
            parts.append({shaft, sizes.ShaftWidth, ArrowPartKind::Stroke, false});
    }

    AddHead(parts, Frame(points.back(), *tip), sizes, style, length);
    if (startFrame)
        AddHead(parts, *startFrame, sizes, style, length);
    return parts;
}

bool ArrowHeadGeometry::IsDoubleHeadStyle(ArrowAnnotationStyle style)
{
    return style == ArrowAnnotationStyle::Notch || style == ArrowAnnotationStyle::Curve ||
           style == ArrowAnnotationStyle::Chevron;
}

std::optional<FloatRect> ArrowHeadGeometry::CoveredBounds(const QList<ArrowPart>& parts)
{
    std::optional<FloatRect> covered;
    for (const ArrowPart& part : parts) {
        if (part.Points.size() < 2)
            continue;
        FloatRect box = BoundingBoxOf(part.Points);
        if (part.Kind != ArrowPartKind::Fill)
            box = box.Inflated(part.Width / 2);
        covered = covered ? covered->United(box) : box;
    }
    return covered;
}

float ArrowHeadGeometry::PolylineLength(const QList<FloatPoint>& points)
{
    float total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += Dist(points[i - 1], points[i]);
    return total;
}

float ArrowHeadGeometry::Dist(FloatPoint a, FloatPoint b)
{
    return Distance(a, b);
}

FloatPoint ArrowHeadGeometry::PointOn(FloatPoint a, FloatPoint b, float f)
{
    return {a.X + f * (b.X - a.X), a.Y + f * (b.Y - a.Y)};
}

QList<FloatPoint> ArrowHeadGeometry::TrimRange(const QList<FloatPoint>& points, float from, float to)
{
    QList<FloatPoint> result;
    if (from >= to)
        return result;
    bool started = false;
    float c = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const FloatPoint a = points[i - 1];
        const FloatPoint b = points[i];
        const float e = Dist(a, b);
        const float d = c + e;
        if (!started) {
            if (d < from) {
                c = d;
                continue;
            }
            result.append(from <= c ? a : PointOn(a, b, e <= DegenerateLength ? 1.0f : (from - c) / e));
            started = true;
        }
        if (to >= d) {
            result.append(b);
            c = d;
            continue;
        }
        if (to > c)
            result.append(PointOn(a, b, e <= DegenerateLength ? 1.0f : (to - c) / e));
        return result;
    }
    return result;
}

ArrowHeadGeometry::Sample ArrowHeadGeometry::SampleWithDirection(const QList<FloatPoint>& path, float length, float f)
{
    // The same summation as PolylineLength, so f = 1 lands on the last point.
    const float target = length * f;
    float c = 0;
    for (qsizetype i = 1; i < path.size(); ++i) {
        const FloatPoint a = path[i - 1];
        const FloatPoint b = path[i];
        const float e = Dist(a, b);
        const float d = c + e;
        if (d >= target)
            return {PointOn(a, b, e <= DegenerateLength ? 1.0f : (target - c) / e), b - a};
        c = d;
    }
    return {path.isEmpty() ? FloatPoint{} : path.back(), {}};
}

std::optional<FloatPoint> ArrowHeadGeometry::TryTipDirection(const QList<FloatPoint>& points)
{
    for (qsizetype i = points.size() - 1; i >= 1; --i) {
        const FloatPoint v = points[i] - points[i - 1];
        const float length = v.Length();
        if (length > DegenerateLength)
            return v / length;
    }
    return std::nullopt;
}

std::optional<FloatPoint> ArrowHeadGeometry::TryStartDirection(const QList<FloatPoint>& points)
{
    for (qsizetype i = 1; i < points.size(); ++i) {
        const FloatPoint v = points[i] - points[i - 1];
        const float length = v.Length();
        if (length > DegenerateLength)
            return v / length;
    }
    return std::nullopt;
}

ArrowHeadGeometry::HeadFrame ArrowHeadGeometry::Frame(FloatPoint endPoint, FloatPoint direction)
{
    return {endPoint, direction};
}

QList<FloatPoint> ArrowHeadGeometry::CurvedHead(const HeadFrame& frame, float headLength, float headHalfWidth,
                                                float neck)
{
    QList<FloatPoint> local{{0, 0}, {headLength, headHalfWidth}};
    local.reserve(2 + 2 * ArcSteps);
    const FloatPoint notch{headLength - neck, 0};
    AddQuadraticArc(local, {headLength, headHalfWidth}, {0.62f * headLength, 0.6f * headHalfWidth}, notch);
    AddQuadraticArc(local, notch, {0.62f * headLength, -0.6f * headHalfWidth}, {headLength, -headHalfWidth});
    QList<FloatPoint> points;
    points.reserve(local.size());
    for (const FloatPoint& p : local)
        points.append(frame.Map(p.X, p.Y));
    return points;
}

void ArrowHeadGeometry::AddQuadraticArc(QList<FloatPoint>& points, FloatPoint p0, FloatPoint control, FloatPoint p1)
{
    for (int i = 1; i <= ArcSteps; ++i)
        points.append(QuadraticPoint(p0, control, p1, static_cast<float>(i) / ArcSteps));
}

QList<FloatPoint> ArrowHeadGeometry::Circle(FloatPoint centre, float radius)
{
    QList<FloatPoint> points;
    points.reserve(CircleSteps);
    for (int i = 0; i < CircleSteps; ++i) {
        const double angle = 2 * std::numbers::pi * i / CircleSteps;
        points.append({centre.X + radius * static_cast<float>(std::cos(angle)),
                       centre.Y + radius * static_cast<float>(std::sin(angle))});
    }
    return points;
}

QList<FloatPoint> ArrowHeadGeometry::TaperRibbon(const QList<FloatPoint>& shaft, float width)
{
    constexpr int count = 2 * RibbonSteps;
    QList<FloatPoint> points(count);
    const float length = PolylineLength(shaft);
    for (int i = 0; i < RibbonSteps; ++i) {
        const float f = static_cast<float>(i) / (RibbonSteps - 1);
        const Sample sample = SampleWithDirection(shaft, length, f);
        const float vectorLength = sample.SegmentVector.Length();
        if (!(vectorLength > DegenerateLength)) {
            points[i] = sample.Point;
            points[count - 1 - i] = sample.Point;
            continue;
        }
        const FloatPoint normal{-sample.SegmentVector.Y / vectorLength, sample.SegmentVector.X / vectorLength};
        const float half = f * width / 2;
        points[i] = sample.Point + normal * half;
        points[count - 1 - i] = sample.Point - normal * half;
    }
    return points;
}

void ArrowHeadGeometry::AddNeckFillets(QList<ArrowPart>& parts, const HeadFrame& frame, float x, float shaftHalfWidth,
                                       float headHalfWidth, float pathLength)
{
    const float r = std::min({shaftHalfWidth, headHalfWidth - shaftHalfWidth, pathLength - x});
    if (!(r >= 0.5f))
        return;
    AddFilletPart(parts, frame, x, shaftHalfWidth, r, +1);
    AddFilletPart(parts, frame, x, shaftHalfWidth, r, -1);
}

void ArrowHeadGeometry::AddFilletPart(QList<ArrowPart>& parts, const HeadFrame& frame, float x, float shaftHalfWidth,
                                      float radius, float side)
{
    const float h = shaftHalfWidth;
    const float r = radius;
    QList<FloatPoint> points;
    points.reserve(2 + FilletSteps);
    points.append(frame.Map(x, side * h));
    points.append(frame.Map(x, side * (h + r)));
    for (int k = 1; k <= FilletSteps; ++k) {
        const double phi = std::numbers::pi + side * k * std::numbers::pi / 16;
        points.append(frame.Map(x + r + r * static_cast<float>(std::cos(phi)),
                                side * (h + r) + r * static_cast<float>(std::sin(phi))));
    }
    parts.append({points, 0, ArrowPartKind::Fill, false});
}

} // namespace Ostrane::Core::Capture::Annotations
