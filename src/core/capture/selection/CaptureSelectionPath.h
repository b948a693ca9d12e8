#pragma once

#include "core/capture/selection/CapturePathNode.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>

namespace Ostrane::Core::Capture {

// A closed free-form selection of cubic Bezier segments: segment i runs from
// node i (via its Outgoing handle) to node i+1 (via its Incoming handle), the
// last node closing back onto the first. Immutable.
class CaptureSelectionPath
{
public:
    static constexpr int MinNodes = 3;
    static constexpr int MaxNodes = 2048;
    // Coordinates must stay strictly below this in magnitude.
    static constexpr double CoordinateLimit = 1000000.0;

    // Throws std::invalid_argument "选区需要 3 至 2048 个节点" for a bad count and
    // "选区坐标无效" for a point that is not Finite.
    explicit CaptureSelectionPath(QList<CapturePathNode> nodes);

    const QList<CapturePathNode>& Nodes() const { return m_nodes; }
    // The bounding box of the curve itself (not of its handles), rounded outwards.
    const QRect& Bounds() const { return m_bounds; }
    // Every node and handle on one straight line: the path encloses nothing.
    bool IsDegenerate() const { return m_isDegenerate; }

    static bool Finite(const QPointF& point);

    // The closed even-odd path with every point shifted by minus the offset.
    QPainterPath CreateGraphicsPath(qreal offsetX, qreal offsetY) const;
    bool Contains(const QPointF& point) const;

    // Makes every pixel of bitmap (showing screenRect) outside the path
    // transparent, with anti-aliased edges; straight alpha, Format_ARGB32.
    // Throws std::bad_alloc when the mask cannot be allocated.
    void ApplyAlphaMask(QImage& bitmap, const QRect& screenRect) const;

private:
    QList<CapturePathNode> m_nodes;
    QRect m_bounds;
    bool m_isDegenerate = false;
};

} // namespace Ostrane::Core::Capture
