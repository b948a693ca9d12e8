#include "core/capture/selection/SuperellipseCorners.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture {

namespace {

constexpr float HalfPi = 1.5707964f;
constexpr float ArcPower = 2.0f / SuperellipseCorners::Exponent;
constexpr double SamePointTolerance = 1e-4;

bool SamePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= SamePointTolerance && std::abs(a.y() - b.y()) <= SamePointTolerance;
}

QPolygonF RemoveDegeneratePoints(const QPolygonF& points)
{
    QPolygonF kept;
    kept.reserve(points.size());
    for (const QPointF& p : points) {
        if (kept.isEmpty() || !SamePoint(kept.last(), p))
            kept << p;
    }
    if (kept.size() > 1 && SamePoint(kept.last(), kept.first()))
        kept.removeLast();
    return kept;
}

QPointF InwardNormal(const QPointF& edge)
{
    const double length = std::hypot(edge.x(), edge.y());
    if (length < 1e-6)
        return {0.0, 0.0};
    return {-edge.y() / length, edge.x() / length};
}

double Dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Keeps the part of polygon where (q - origin) . normal >= 0.
QPolygonF ClipHalfPlane(const QPolygonF& polygon, const QPointF& origin, const QPointF& normal)
{
    QPolygonF result;
    const qsizetype count = polygon.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF& current = polygon[i];
        const QPointF& next = polygon[(i + 1) % count];
        const double here = Dot(current - origin, normal);
        const double there = Dot(next - origin, normal);
        if (here >= 0.0)
            result << current;
        if ((here >= 0.0) != (there >= 0.0)) {
            const double t = here / (here - there);
            result << current + t * (next - current);
        }
    }
    return RemoveDegeneratePoints(result);
}

QPolygonF BoundingBox(const QPolygonF& points, double grow)
{
    const QRectF box = points.boundingRect();
    const double left = box.left() - grow, top = box.top() - grow;
    const double right = box.right() + grow, bottom = box.bottom() + grow;
    return QPolygonF{QList<QPointF>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

} // namespace

QList<QPointF> SuperellipseCorners::BuildCornerOutlinePoints(float r, int count)
{
    if (!(r > MinRoundRadius))
        return {};
    const int n = count > 0 ? count : std::max(8, static_cast<int>(std::ceil(r / 2.0f)));
    QList<QPointF> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const float theta = static_cast<float>(i) * HalfPi / static_cast<float>(n);
        const float c = std::max(0.0f, std::cos(theta));
        const float s = std::max(0.0f, std::sin(theta));
        points << QPointF(r * std::pow(c, ArcPower), r * std::pow(s, ArcPower));
    }
    return points;
}

QPolygonF SuperellipseCorners::BuildOutline(const QRectF& rect, float r)
{
    return BuildOutlineWithNormals(rect, r).Points;
}

SuperellipseCorners::OutlineWithNormals SuperellipseCorners::BuildOutlineWithNormals(const QRectF& rect, float r)
{
    const auto left = static_cast<float>(rect.x()), top = static_cast<float>(rect.y());
    const auto right = static_cast<float>(rect.x() + rect.width());
    const auto bottom = static_cast<float>(rect.y() + rect.height());
    OutlineWithNormals outline;
    if (!(r > MinRoundRadius)) {
        constexpr double d = 0.7071;
        outline.Points = QPolygonF{QList<QPointF>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
        outline.Normals = {{-d, -d}, {d, -d}, {d, d}, {-d, d}};
        return outline;
    }
    const QList<QPointF> arc = BuildCornerOutlinePoints(r);
    const qsizetype n = arc.size();
    QList<QPointF> normals;
    normals.reserve(n);
    for (const QPointF& p : arc) {
        const float nx = std::pow(std::max(static_cast<float>(p.x()), 1e-6f), 4.0f);
        const float ny = std::pow(std::max(static_cast<float>(p.y()), 1e-6f), 4.0f);
        const float length = std::hypot(nx, ny);
        normals << QPointF(nx / length, ny / length);
    }
    outline.Points.reserve(4 * n);
    outline.Normals.reserve(4 * n);
    const auto add = [&](qsizetype k, float cx, float cy, float sx, float sy) {
        outline.Points << QPointF(cx + sx * static_cast<float>(arc[k].x()), cy + sy * static_cast<float>(arc[k].y()));
        outline.Normals << QPointF(sx * normals[k].x(), sy * normals[k].y());
    };
    for (qsizetype k = 0; k < n; ++k)
        add(k, left + r, top + r, -1.0f, -1.0f);
    for (qsizetype k = n - 1; k >= 0; --k)
        add(k, right - r, top + r, 1.0f, -1.0f);
    for (qsizetype k = 0; k < n; ++k)
        add(k, right - r, bottom - r, 1.0f, 1.0f);
    for (qsizetype k = n - 1; k >= 0; --k)
        add(k, left + r, bottom - r, -1.0f, 1.0f);
    return outline;
}

QPolygonF SuperellipseCorners::OffsetOutlineConvex(const QPolygonF& outline, float distance)
{
    const QPolygonF cleaned = RemoveDegeneratePoints(outline);
    if (cleaned.size() < 3)
        return {};
    const double d = distance;
    QPolygonF working = d >= 0.0 ? cleaned : BoundingBox(cleaned, -d);
    const qsizetype count = cleaned.size();
    for (qsizetype i = 0; i < count && working.size() > 2; ++i) {
        const QPointF& from = cleaned[i];
        const QPointF normal = InwardNormal(cleaned[(i + 1) % count] - from);
        if (normal.isNull())
            continue;
        working = ClipHalfPlane(working, from + d * normal, normal);
    }
    return working.size() > 2 ? working : QPolygonF();
}

QPolygonF SuperellipseCorners::GrowOutlineConvex(const QPolygonF& outline, float distance)
{
    const QPolygonF cleaned = RemoveDegeneratePoints(outline);
    const qsizetype count = cleaned.size();
    if (count < 3)
        return {};
    // Outward normals of the edges; an edge of no length borrows its
    // predecessor's.
    QList<QPointF> normals(count);
    for (qsizetype i = 0; i < count; ++i)
        normals[i] = -InwardNormal(cleaned[(i + 1) % count] - cleaned[i]);
    QPolygonF grown;
    grown.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF& before = normals[(i + count - 1) % count];
        const QPointF& after = normals[i];
        const double join = 1.0 + Dot(before, after);
        const QPointF mitre = join > 1e-9 ? (before + after) / join : after;
        grown << cleaned[i] + static_cast<double>(distance) * mitre;
    }
    return grown;
}

SuperellipseCorners::StrokeRing SuperellipseCorners::BuildStrokeRing(const QRectF& rect, float r, float inset,
                                                                     float width)
{
    const QPolygonF outline = BuildOutline(rect, r);
    return {OffsetOutlineConvex(outline, inset), OffsetOutlineConvex(outline, -width)};
}

namespace {

struct ArcPoint
{
    float X;
    float Y;
};

ArcPoint ArcPointAt(float theta, float r)
{
    return {r * std::pow(std::max(0.0f, std::cos(theta)), ArcPower),
            r * std::pow(std::max(0.0f, std::sin(theta)), ArcPower)};
}

float SquaredTo(const ArcPoint& p, float dx, float dy)
{
    return (p.X - dx) * (p.X - dx) + (p.Y - dy) * (p.Y - dy);
}

// Golden-section search over the arc angle; ten steps are plenty at
// quarter-pixel resolution. pointAt (theta, node) gives the arc point of a
// probe; node numbers the probes by the path of the search (0 and 1 the
// first two, then 2.. as a binary tree), so that a cache can keep them.
template<typename PointAt> float SearchArc(float dx, float dy, float r, PointAt pointAt)
{
    constexpr float Golden = 0.618034f;
    float low = 0.0f, high = HalfPi;
    float probeLow = 0.5999908f, probeHigh = 0.9708056f;
    float valueLow = SquaredTo(pointAt(probeLow, 0), dx, dy);
    float valueHigh = SquaredTo(pointAt(probeHigh, 1), dx, dy);
    int node = 1;
    for (int step = 0; step < 10; ++step) {
        const bool lower = valueLow < valueHigh;
        node = 2 * node + (lower ? 0 : 1);
        if (lower) {
            high = probeHigh;
            probeHigh = probeLow;
            valueHigh = valueLow;
            probeLow = high - Golden * (high - low);
            valueLow = SquaredTo(pointAt(probeLow, node), dx, dy);
        } else {
            low = probeLow;
            probeLow = probeHigh;
            valueLow = valueHigh;
            probeHigh = low + Golden * (high - low);
            valueHigh = SquaredTo(pointAt(probeHigh, node), dx, dy);
        }
    }
    const float toStart = (r - dx) * (r - dx) + dy * dy;
    const float toEnd = dx * dx + (r - dy) * (r - dy);
    const float squared = std::min({valueLow, valueHigh, toStart, toEnd});
    const bool inside =
        std::pow(dy / r, SuperellipseCorners::Exponent) + std::pow(dx / r, SuperellipseCorners::Exponent) < 1.0f;
    return (inside ? -1.0f : 1.0f) * std::sqrt(squared);
}

} // namespace

float SuperellipseCorners::EvalSuperellipseD2(float theta, float dx, float dy, float r)
{
    return SquaredTo(ArcPointAt(theta, r), dx, dy);
}

float SuperellipseCorners::DistanceToSuperellipseArc(float dx, float dy, float r)
{
    if (!(r > 0.0f))
        return std::sqrt(dx * dx + dy * dy);
    return SearchArc(dx, dy, r, [r](float theta, int) { return ArcPointAt(theta, r); });
}

SuperellipseCorners::ArcDistanceCache::ArcDistanceCache(float r)
    : m_r(r)
    , m_points(static_cast<size_t>(ProbeSlots), {0.0f, 0.0f})
    , m_known(static_cast<size_t>(ProbeSlots), false)
{}

float SuperellipseCorners::ArcDistanceCache::Distance(float dx, float dy)
{
    if (!(m_r > 0.0f))
        return std::sqrt(dx * dx + dy * dy);
    return SearchArc(dx, dy, m_r, [this](float theta, int node) {
        const auto slot = static_cast<size_t>(node);
        if (!m_known[slot]) {
            const ArcPoint p = ArcPointAt(theta, m_r);
            m_points[slot] = {p.X, p.Y};
            m_known[slot] = true;
        }
        return ArcPoint{m_points[slot].first, m_points[slot].second};
    });
}

float SuperellipseCorners::DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r,
                                                 ArcDistanceCache& cache)
{
    return DistanceToRoundedRect(point, rect, r, &cache);
}

float SuperellipseCorners::DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r)
{
    return DistanceToRoundedRect(point, rect, r, nullptr);
}

float SuperellipseCorners::DistanceToRoundedRect(const QPointF& point, const QRectF& rect, float r,
                                                 ArcDistanceCache* cache)
{
    const auto px = static_cast<float>(point.x()), py = static_cast<float>(point.y());
    const auto left = static_cast<float>(rect.x()), top = static_cast<float>(rect.y());
    const auto right = static_cast<float>(rect.x() + rect.width());
    const auto bottom = static_cast<float>(rect.y() + rect.height());
    if (!(r > MinRoundRadius)) {
        const float dxOut = std::max({left - px, px - right, 0.0f});
        const float dyOut = std::max({top - py, py - bottom, 0.0f});
        if (dxOut > 0.0f && dyOut > 0.0f)
            return std::sqrt(dxOut * dxOut + dyOut * dyOut);
        return std::max(dxOut, dyOut);
    }
    const float cx0 = left + r, cx1 = right - r, cy0 = top + r, cy1 = bottom - r;
    const float dxOut = std::max({cx0 - px, px - cx1, 0.0f});
    const float dyOut = std::max({cy0 - py, py - cy1, 0.0f});
    if (dxOut == 0.0f || dyOut == 0.0f)
        return std::max(dxOut, dyOut) - r;
    const float dx = px < cx0 ? cx0 - px : px - cx1;
    const float dy = py < cy0 ? cy0 - py : py - cy1;
    return cache ? cache->Distance(dx, dy) : DistanceToSuperellipseArc(dx, dy, r);
}

float SuperellipseCorners::CornerRecedePx(float r)
{
    return (1.0f - std::pow(2.0f, -0.2f)) * r;
}

} // namespace Ostrane::Core::Capture
