#include "core/capture/annotations/PathFlattener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr int MaxCurveSegments = 4096;

double Magnitude(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

// Wang's bound: this many equal steps keep a cubic within the flatness.
int SegmentsFor(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double flatness)
{
    const double bend = std::max(Magnitude(p0 - 2 * p1 + p2), Magnitude(p1 - 2 * p2 + p3));
    const double n = std::ceil(std::sqrt(0.75 * bend / flatness));
    if (!(n >= 1))
        return 1;
    return static_cast<int>(std::min<double>(n, MaxCurveSegments));
}

QPointF CubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double Cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace

QPainterPath PathFlattener::Flatten(const QPainterPath& path, double flatness)
{
    const double tolerance = flatness > 0 ? flatness : DefaultFlatness;
    QPainterPath flat;
    flat.setFillRule(path.fillRule());
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            flat.moveTo(e);
            current = e;
            break;
        case QPainterPath::LineToElement:
            flat.lineTo(e);
            current = e;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= path.elementCount())
                return flat;
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            const int n = SegmentsFor(current, c1, c2, end, tolerance);
            for (int k = 1; k < n; ++k)
                flat.lineTo(CubicAt(current, c1, c2, end, static_cast<double>(k) / n));
            flat.lineTo(end);
            current = end;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return flat;
}

bool PathFlattener::IsConvex(const QPainterPath& path)
{
    const QPainterPath flat = Flatten(path);
    QPolygonF points;
    for (int i = 0; i < flat.elementCount(); ++i) {
        const QPainterPath::Element e = flat.elementAt(i);
        if (e.type == QPainterPath::MoveToElement && i > 0)
            return false; // a second figure
        const QPointF p = e;
        if (points.isEmpty() || points.back() != p)
            points.append(p);
    }
    while (points.size() > 1 && points.front() == points.back())
        points.removeLast();
    if (points.size() < 3)
        return false;

    const qsizetype n = points.size();
    int sign = 0;
    double turning = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[(i + 1) % n] - points[i];
        const QPointF b = points[(i + 2) % n] - points[(i + 1) % n];
        const double cross = Cross(a, b);
        const double dot = QPointF::dotProduct(a, b);
        const double scale = Magnitude(a) * Magnitude(b);
        if (std::abs(cross) <= 1e-9 * scale) {
            if (dot < 0)
                return false; // doubles back
            continue;
        }
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
        turning += std::atan2(cross, dot);
    }
    // Once around: a star turns the same way throughout but twice or more.
    return sign != 0 && std::abs(std::abs(turning) - 2 * std::numbers::pi) < 1e-3;
}

} // namespace Ostrane::Core::Capture::Annotations
