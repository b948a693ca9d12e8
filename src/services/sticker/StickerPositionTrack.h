#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace Ostrane::Services {

// A diagnostic of placement requests that swing between a few positions
// (a clamp and a pull-back fighting each other). It never changes the
// placement. The caller passes the clock.
class StickerPositionTrack
{
public:
    static constexpr qint64 WindowMs = 1200;
    static constexpr qint64 ReportThrottleMs = 1200;
    static constexpr int MinEntries = 4;

    struct Entry
    {
        qint64 AtMs = 0;
        QPoint Position;
    };

    // True when this request completes an oscillation worth reporting.
    bool Track(const QPoint& position, qint64 nowMs);

    const QList<Entry>& Entries() const { return m_entries; }
    int DistinctPositions() const;
    // "(x,y) (x,y) ..."
    QString TrackText() const;

private:
    QList<Entry> m_entries;
    qint64 m_lastReportMs = 0;
    bool m_reported = false;
};

} // namespace Ostrane::Services
