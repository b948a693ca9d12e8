#include "services/sticker/StickerPositionTrack.h"

#include <QSet>
#include <QStringList>

namespace Ostrane::Services {

bool StickerPositionTrack::Track(const QPoint& position, qint64 nowMs)
{
    m_entries.removeIf([&](const Entry& entry) { return nowMs - entry.AtMs > WindowMs; });
    if (!m_entries.isEmpty() && m_entries.last().Position == position)
        return false;
    m_entries.append({nowMs, position});
    if (m_entries.size() < MinEntries)
        return false;
    if (DistinctPositions() > m_entries.size() / 2)
        return false;
    if (m_reported && nowMs - m_lastReportMs < ReportThrottleMs)
        return false;
    m_reported = true;
    m_lastReportMs = nowMs;
    return true;
}

int StickerPositionTrack::DistinctPositions() const
{
    QSet<quint64> distinct;
    for (const Entry& entry : m_entries)
        distinct.insert((quint64(quint32(entry.Position.x())) << 32) | quint32(entry.Position.y()));
    return int(distinct.size());
}

QString StickerPositionTrack::TrackText() const
{
    QStringList parts;
    for (const Entry& entry : m_entries)
        parts.append(QStringLiteral("(%1,%2)").arg(entry.Position.x()).arg(entry.Position.y()));
    return parts.join(QLatin1Char(' '));
}

} // namespace Ostrane::Services
