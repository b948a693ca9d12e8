#include "core/capture/selection/CapturePathNode.h"

#include <QLocale>

namespace Ostrane::Core::Capture {

namespace {

QString PointText(const QPointF& p)
{
    const QLocale locale;
    return u"{X="_qs + locale.toString(p.x(), 'g', QLocale::FloatingPointShortest) + u", Y="_qs +
           locale.toString(p.y(), 'g', QLocale::FloatingPointShortest) + u'}';
}

} // namespace

CapturePathNode CapturePathNode::Translate(qreal dx, qreal dy) const
{
    const QPointF delta(dx, dy);
    return {Position + delta, Incoming + delta, Outgoing + delta};
}

QString CapturePathNode::ToString() const
{
    return u"CapturePathNode { Position = "_qs + PointText(Position) + u", Incoming = "_qs + PointText(Incoming) +
           u", Outgoing = "_qs + PointText(Outgoing) + u" }"_qs;
}

size_t qHash(const CapturePathNode& node, size_t seed) noexcept
{
    return qHashMulti(seed, node.Position.x(), node.Position.y(), node.Incoming.x(), node.Incoming.y(),
                      node.Outgoing.x(), node.Outgoing.y());
}

} // namespace Ostrane::Core::Capture
