#include "core/capture/selection/CapturePathEditModel.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

QPointF AsFloats(const QPointF& point)
{
    return {static_cast<float>(point.x()), static_cast<float>(point.y())};
}

double SquaredDistance(const QPointF& a, const QPointF& b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// To the nearest point of the segment a-b (to a when it has no length).
double SquaredDistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length = ab.x() * ab.x() + ab.y() * ab.y();
    if (length <= 0)
        return SquaredDistance(p, a);
    const QPointF ap = p - a;
    const double t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / length, 0.0, 1.0);
    return SquaredDistance(p, a + t * ab);
}

std::optional<CaptureSelectionPath> TryBuild(const QList<CapturePathNode>& nodes)
{
    try {
        return CaptureSelectionPath(nodes);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

CapturePathEditModel::CapturePathEditModel(QObject* parent)
    : QObject(parent)
{}

void CapturePathEditModel::SetConversions(Conversion toPathPoint, Conversion toViewPoint)
{
    m_toPath = std::move(toPathPoint);
    m_toView = std::move(toViewPoint);
}

QPointF CapturePathEditModel::ToPathPoint(const QPointF& view) const
{
    return AsFloats(m_toPath ? m_toPath(view) : view);
}

QPointF CapturePathEditModel::ToViewPoint(const QPointF& path) const
{
    return m_toView ? m_toView(path) : path;
}

bool CapturePathEditModel::Within(const QPointF& pathPoint, const QPointF& view, double radius) const
{
    return SquaredDistance(ToViewPoint(pathPoint), view) <= radius * radius;
}

void CapturePathEditModel::SetMode(CaptureSelectionMode mode)
{
    m_mode = mode;
    m_nodes.clear();
    m_undo.clear();
    m_drawing = false;
    m_closed = false;
    m_snapshot.reset();
    m_dragIndex = -1;
    Publish();
}

bool CapturePathEditModel::Press(const QPointF& point)
{
    if (m_mode == CaptureSelectionMode::Rectangle)
        return false;
    m_pressPoint = m_lastPoint = ToPathPoint(point);
    m_dragIndex = -1;
    m_dragPart = 0;
    m_moveAll = false;

    if (m_closed) {
        if (m_mode == CaptureSelectionMode::Pen) {
            for (int i = static_cast<int>(m_nodes.size()) - 1; i >= 0 && m_dragIndex < 0; --i) {
                const CapturePathNode& node = m_nodes[i];
                if (Within(node.Position, point, NodeGrabRadius)) {
                    m_dragIndex = i;
                    m_dragPart = 0;
                } else if (node.Incoming != node.Position && Within(node.Incoming, point, HandleGrabRadius)) {
                    m_dragIndex = i;
                    m_dragPart = -1;
                } else if (node.Outgoing != node.Position && Within(node.Outgoing, point, HandleGrabRadius)) {
                    m_dragIndex = i;
                    m_dragPart = 1;
                }
            }
        }
        if (m_dragIndex < 0) {
            if (!m_path || !m_path->Contains(m_pressPoint))
                return false;
            m_moveAll = true;
        }
        Remember();
    } else if (m_mode == CaptureSelectionMode::Freehand) {
        Remember();
        m_nodes = {CapturePathNode::Corner(m_pressPoint)};
        m_tolerance = InitialTolerance;
        m_drawing = true;
        Publish();
        return true;
    } else {
        if (m_nodes.size() > 2 && Within(m_nodes.first().Position, point, CloseRadius)) {
            ClosePath();
            return true;
        }
        if (m_nodes.size() >= MaxNodes)
            return true;
        Remember();
        m_nodes.append(CapturePathNode::Corner(m_pressPoint));
        m_dragIndex = static_cast<int>(m_nodes.size()) - 1;
        m_dragPart = 0;
    }
    m_snapshot = m_nodes;
    m_drawing = true;
    Publish();
    return true;
}

void CapturePathEditModel::Move(const QPointF& point)
{
    m_lastPoint = ToPathPoint(point);
    if (InFreehandStroke()) {
        if (!m_nodes.isEmpty() && Within(m_nodes.last().Position, point, FreehandStep))
            return;
        AppendFreehand(m_lastPoint);
        Publish();
        return;
    }
    if (!m_drawing || !m_snapshot) {
        emit RedrawRequested();
        if (!m_closed)
            emit PreviewChanged();
        return;
    }
    const QPointF d = m_lastPoint - m_pressPoint;
    const QList<CapturePathNode>& snapshot = *m_snapshot;
    if (m_moveAll) {
        for (qsizetype i = 0; i < m_nodes.size() && i < snapshot.size(); ++i)
            m_nodes[i] = snapshot[i].Translate(d.x(), d.y());
    } else if (m_dragIndex >= 0 && m_dragIndex < snapshot.size()) {
        CapturePathNode node = snapshot[m_dragIndex];
        if (m_closed) {
            if (m_dragPart == 0)
                node = node.Translate(d.x(), d.y());
            else if (m_dragPart < 0)
                node.Incoming = m_lastPoint;
            else
                node.Outgoing = m_lastPoint;
        } else {
            node.Outgoing = node.Position + d;
            node.Incoming = node.Position - d;
        }
        m_nodes[m_dragIndex] = node;
    }
    Publish();
}

void CapturePathEditModel::EndDrag()
{
    m_drawing = false;
    m_snapshot.reset();
    m_dragIndex = -1;
}

void CapturePathEditModel::Release(bool commit)
{
    if (!InFreehandStroke()) {
        EndDrag();
        Publish();
        return;
    }
    if (!commit) {
        Undo();
        return;
    }
    AppendFreehand(m_lastPoint);
    SimplifyFreehand();
    EndDrag();
    if (!ClosePath())
        Undo();
}

void CapturePathEditModel::AppendFreehand(const QPointF& point)
{
    if (!m_nodes.isEmpty() && m_nodes.last().Position == point)
        return;
    while (m_nodes.size() >= MaxNodes) {
        SimplifyFreehand();
        m_tolerance *= 2;
    }
    m_nodes.append(CapturePathNode::Corner(point));
}

void CapturePathEditModel::SimplifyFreehand()
{
    const qsizetype count = m_nodes.size();
    if (count <= 2)
        return;
    std::vector<QPointF> view;
    view.reserve(static_cast<size_t>(count));
    for (const CapturePathNode& node : m_nodes)
        view.push_back(ToViewPoint(node.Position));
    std::vector<bool> keep(static_cast<size_t>(count), false);
    keep.front() = keep.back() = true;
    const double limit = m_tolerance * m_tolerance;
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, count - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        qsizetype farthest = -1;
        double best = limit;
        for (qsizetype i = a + 1; i < b; ++i) {
            const double distance = SquaredDistanceToSegment(view[i], view[a], view[b]);
            if (distance > best) {
                best = distance;
                farthest = i;
            }
        }
        if (farthest < 0)
            continue;
        keep[static_cast<size_t>(farthest)] = true;
        spans.emplace_back(a, farthest);
        spans.emplace_back(farthest, b);
    }
    QList<CapturePathNode> kept;
    for (qsizetype i = 0; i < count; ++i) {
        if (keep[static_cast<size_t>(i)])
            kept.append(m_nodes[i]);
    }
    m_nodes = std::move(kept);
}

bool CapturePathEditModel::ClosePath()
{
    if (m_closed)
        return true;
    if (InFreehandStroke() || m_nodes.size() < CaptureSelectionPath::MinNodes)
        return false;
    const std::optional<CaptureSelectionPath> path = TryBuild(m_nodes);
    if (!path || path->Bounds().width() < 2 || path->Bounds().height() < 2 || path->IsDegenerate())
        return false;
    if (m_mode != CaptureSelectionMode::Freehand)
        Remember();
    m_closed = true;
    Publish();
    return true;
}

bool CapturePathEditModel::Undo()
{
    if (m_undo.isEmpty())
        return false;
    const UndoState state = m_undo.takeLast();
    m_nodes = state.Nodes;
    m_closed = state.Closed;
    EndDrag();
    Publish();
    return true;
}

void CapturePathEditModel::Remember()
{
    if (m_undo.size() >= MaxUndoStates)
        m_undo.removeFirst();
    m_undo.append({m_nodes, m_closed});
}

void CapturePathEditModel::Translate(double dx, double dy)
{
    if (!m_closed)
        return;
    Remember();
    for (CapturePathNode& node : m_nodes)
        node = node.Translate(dx, dy);
    Publish();
}

void CapturePathEditModel::Publish()
{
    m_path.reset();
    if (m_closed) {
        auto path = TryBuild(m_nodes);
        if (path && !path->IsDegenerate())
            m_path = std::move(path);
    }
    emit RedrawRequested();
    emit Changed();
}

QPainterPath CapturePathEditModel::Geometry(bool asMask, const QSizeF& size) const
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (asMask) {
        path.addRect(QRectF(QPointF(0, 0), size));
    }
    if (m_nodes.isEmpty())
        return path;
    path.moveTo(ToViewPoint(m_nodes.first().Position));
    for (qsizetype i = 1; i < m_nodes.size(); ++i) {
        path.cubicTo(ToViewPoint(m_nodes[i - 1].Outgoing), ToViewPoint(m_nodes[i].Incoming),
                     ToViewPoint(m_nodes[i].Position));
    }
    if (m_closed) {
        path.cubicTo(ToViewPoint(m_nodes.last().Outgoing), ToViewPoint(m_nodes.first().Incoming),
                     ToViewPoint(m_nodes.first().Position));
    } else if (!IsDragging() && m_mode != CaptureSelectionMode::Freehand) {
        path.lineTo(ToViewPoint(m_lastPoint));
    }
    if (asMask || m_closed)
        path.closeSubpath();
    return path;
}

} // namespace Ostrane::Core::Capture
