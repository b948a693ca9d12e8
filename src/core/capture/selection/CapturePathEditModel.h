#pragma once

#include "core/capture/selection/CapturePathNode.h"
#include "core/capture/selection/CaptureSelectionMode.h"
#include "core/capture/selection/CaptureSelectionPath.h"

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace Ostrane::Core::Capture {

// The editing of a free-form selection, without drawing: in Pen mode every
// press adds a node (dragging pulls symmetric handles out of it), a press
// near the first node closes the path, and a closed path's nodes, handles
// and whole outline can be dragged; in Freehand mode one press-drag-release
// stroke is thinned (Ramer-Douglas-Peucker) and closed on release. Nodes
// live in path units (the host makes them screen pixels); hit radii, the
// freehand step and the thinning tolerance are view units, measured on
// points converted back with ToViewPoint. UI thread only; the signals come
// synchronously from the call that changed the state.
class CapturePathEditModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxNodes = CaptureSelectionPath::MaxNodes;
    static constexpr int MaxUndoStates = 128;
    static constexpr double CloseRadius = 9;
    static constexpr double NodeGrabRadius = 8;
    static constexpr double HandleGrabRadius = 7;
    static constexpr double FreehandStep = 1.5;
    static constexpr double InitialTolerance = 0.6;

    using Conversion = std::function<QPointF(const QPointF&)>;

    explicit CapturePathEditModel(QObject* parent = nullptr);

    // By default both only round to floats.
    void SetConversions(Conversion toPathPoint, Conversion toViewPoint);
    QPointF ToPathPoint(const QPointF& view) const;
    QPointF ToViewPoint(const QPointF& path) const;

    CaptureSelectionMode Mode() const { return m_mode; }
    // Empties the path and the undo states.
    void SetMode(CaptureSelectionMode mode);

    const QList<CapturePathNode>& Nodes() const { return m_nodes; }
    bool IsClosed() const { return m_closed; }
    // The closed, non-degenerate path; none otherwise.
    const std::optional<CaptureSelectionPath>& Path() const { return m_path; }
    bool IsDrawing() const { return m_mode != CaptureSelectionMode::Rectangle && !m_closed; }
    // A press is being dragged (a node, a handle or the whole path).
    bool IsDragging() const { return m_drawing && m_snapshot.has_value(); }
    int DragIndex() const { return m_dragIndex; }
    double FreehandTolerance() const { return m_tolerance; }
    qsizetype UndoDepth() const { return m_undo.size(); }

    // Points in view units. False when the press is not the editor's.
    bool Press(const QPointF& point);
    void Move(const QPointF& point);
    // commit is false when the pointer capture was lost.
    void Release(bool commit);
    bool Undo();
    bool ClosePath();
    // Path units; closed paths only.
    void Translate(double dx, double dy);

    // Even-odd, in view units: the outline, or with asMask the size's
    // rectangle with the outline as a hole (an open path as if closed).
    QPainterPath Geometry(bool asMask, const QSizeF& size) const;

signals:
    // Every publication of a new state.
    void Changed();
    // The pointer moved without a drag while an open path is drawn.
    void PreviewChanged();
    // The editor's own drawing went stale.
    void RedrawRequested();

private:
    struct UndoState
    {
        QList<CapturePathNode> Nodes;
        bool Closed = false;
    };

    bool InFreehandStroke() const { return m_mode == CaptureSelectionMode::Freehand && m_drawing && !m_closed; }
    bool Within(const QPointF& pathPoint, const QPointF& view, double radius) const;
    void Remember();
    void AppendFreehand(const QPointF& point);
    void SimplifyFreehand();
    void Publish();
    void EndDrag();

    Conversion m_toPath;
    Conversion m_toView;
    CaptureSelectionMode m_mode = CaptureSelectionMode::Rectangle;
    QList<CapturePathNode> m_nodes;
    bool m_closed = false;
    bool m_drawing = false;
    bool m_moveAll = false;
    int m_dragIndex = -1;
    int m_dragPart = 0;
    std::optional<QList<CapturePathNode>> m_snapshot;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    double m_tolerance = InitialTolerance;
    QList<UndoState> m_undo;
    std::optional<CaptureSelectionPath> m_path;
};

} // namespace Ostrane::Core::Capture
