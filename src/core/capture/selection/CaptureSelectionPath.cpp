#include "core/capture/selection/CaptureSelectionPath.h"

#include "base/util/Numeric.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace Ostrane::Core::Capture {

namespace {

constexpr double DegenerateTolerance = 0.01;

struct Range
{
    double Min;
    double Max;

    void Widen(double value)
    {
        Min = std::min(Min, value);
        Max = std::max(Max, value);
    }
};

void Include(Range& range, double t, double p0, double p1, double p2, double p3)
{
    if (!(t > 0.0 && t < 1.0))
        return;
    const double u = 1.0 - t;
    range.Widen(u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3);
}

// Widens range by the extent of one cubic along one axis: its ends and the
// turning points where the derivative vanishes inside the segment.
void Extents(Range& range, double p0, double p1, double p2, double p3)
{
    range.Widen(p0);
    range.Widen(p3);
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    if (std::abs(a) < 1e-10) {
        if (std::abs(b) > 1e-10)
            Include(range, -c / b, p0, p1, p2, p3);
        return;
    }
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return;
    const double root = std::sqrt(discriminant);
    Include(range, (root - b) / (2.0 * a), p0, p1, p2, p3);
    Include(range, (-b - root) / (2.0 * a), p0, p1, p2, p3);
}

QRect BoundsOf(const QList<CapturePathNode>& nodes)
{
    const QPointF first = nodes.first().Position;
    Range xs{first.x(), first.x()};
    Range ys{first.y(), first.y()};
    const qsizetype count = nodes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const CapturePathNode& from = nodes[i];
        const CapturePathNode& to = nodes[(i + 1) % count];
        Extents(xs, from.Position.x(), from.Outgoing.x(), to.Incoming.x(), to.Position.x());
        Extents(ys, from.Position.y(), from.Outgoing.y(), to.Incoming.y(), to.Position.y());
    }
    const double left = std::floor(xs.Min), top = std::floor(ys.Min);
    const double right = std::ceil(xs.Max), bottom = std::ceil(ys.Max);
    return QRect(SaturatingTruncateToInt(left), SaturatingTruncateToInt(top), SaturatingTruncateToInt(right - left),
                 SaturatingTruncateToInt(bottom - top));
}

bool IsDegenerateOf(const QList<CapturePathNode>& nodes)
{
    QList<QPointF> points;
    points.reserve(nodes.size() * 3);
    for (const CapturePathNode& node : nodes)
        points << node.Position << node.Incoming << node.Outgoing;
    const QPointF first = nodes.first().Position;
    const auto far = std::find_if(points.cbegin(), points.cend(), [&](const QPointF& p) {
        return std::abs(p.x() - first.x()) + std::abs(p.y() - first.y()) > DegenerateTolerance;
    });
    // Every point on the first one: nothing is enclosed. (Measuring against
    // the origin instead would call such a cluster far from it a shape.)
    if (far == points.cend())
        return true;
    const QPointF second = *far;
    const double ax = second.x() - first.x(), ay = second.y() - first.y();
    return std::none_of(points.cbegin(), points.cend(), [&](const QPointF& p) {
        return std::abs(ax * (p.y() - first.y()) - ay * (p.x() - first.x())) > DegenerateTolerance;
    });
}

} // namespace

CaptureSelectionPath::CaptureSelectionPath(QList<CapturePathNode> nodes)
    : m_nodes(std::move(nodes))
{
    if (m_nodes.size() < MinNodes || m_nodes.size() > MaxNodes)
        throw std::invalid_argument("选区需要 3 至 2048 个节点");
    for (const CapturePathNode& node : std::as_const(m_nodes)) {
        if (!Finite(node.Position) || !Finite(node.Incoming) || !Finite(node.Outgoing))
            throw std::invalid_argument("选区坐标无效");
    }
    m_bounds = BoundsOf(m_nodes);
    m_isDegenerate = IsDegenerateOf(m_nodes);
}

bool CaptureSelectionPath::Finite(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y()) && std::abs(point.x()) < CoordinateLimit &&
           std::abs(point.y()) < CoordinateLimit;
}

QPainterPath CaptureSelectionPath::CreateGraphicsPath(qreal offsetX, qreal offsetY) const
{
    const QPointF offset(offsetX, offsetY);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(m_nodes.first().Position - offset);
    const qsizetype count = m_nodes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const CapturePathNode& from = m_nodes[i];
        const CapturePathNode& to = m_nodes[(i + 1) % count];
        path.cubicTo(from.Outgoing - offset, to.Incoming - offset, to.Position - offset);
    }
    path.closeSubpath();
    return path;
}

bool CaptureSelectionPath::Contains(const QPointF& point) const
{
    return CreateGraphicsPath(0.0, 0.0).contains(point);
}

void CaptureSelectionPath::ApplyAlphaMask(QImage& bitmap, const QRect& screenRect) const
{
    if (bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);

    QImage mask(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull() || mask.isNull())
        throw std::bad_alloc();
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(CreateGraphicsPath(screenRect.x(), screenRect.y()));
    }

    for (int y = 0; y < bitmap.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const auto* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const unsigned alpha = (static_cast<unsigned>(qAlpha(target[x])) * qAlpha(coverage[x]) + 127u) / 255u;
            // Straight alpha: colours stay, except where nothing is left.
            target[x] = alpha == 0 ? 0u : (target[x] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
}

} // namespace Ostrane::Core::Capture
