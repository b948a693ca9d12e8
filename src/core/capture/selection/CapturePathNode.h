#pragma once

#include <QHashFunctions>
#include <QPointF>
#include <QString>

namespace Ostrane::Core::Capture {

// One node of a free-form selection: its point and the Bezier handles of the
// segments arriving at and leaving it, in screen pixels. A corner of a
// straight polygon has both handles on its position.
struct CapturePathNode
{
    QPointF Position;
    QPointF Incoming;
    QPointF Outgoing;

    static CapturePathNode Corner(const QPointF& position) { return {position, position, position}; }

    CapturePathNode Translate(qreal dx, qreal dy) const;
    QString ToString() const;

    // Exact comparison: a moved node is a different node.
    friend bool operator==(const CapturePathNode& a, const CapturePathNode& b)
    {
        return a.Position.x() == b.Position.x() && a.Position.y() == b.Position.y() &&
               a.Incoming.x() == b.Incoming.x() && a.Incoming.y() == b.Incoming.y() &&
               a.Outgoing.x() == b.Outgoing.x() && a.Outgoing.y() == b.Outgoing.y();
    }
};

size_t qHash(const CapturePathNode& node, size_t seed = 0) noexcept;

} // namespace Ostrane::Core::Capture
