#pragma once

#include "core/recording/IRecordingSession.h"

#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>

#include <atomic>
#include <vector>

namespace Tamrix::Test {

// What a recording session raised, from whichever thread.
class SessionEvents
{
public:
    explicit SessionEvents(Ostrane::Core::IRecordingSession& session);

    QList<QPair<Ostrane::Core::DegradeReason, QString>> Degraded() const;
    QStringList Completed() const;
    QList<double> Durations() const;
    QStringList Failed() const;
    QList<bool> Pauses() const;
    // "Degraded", "Completed" and "Failed" in the order they came.
    QStringList Order() const;
    int Ticks() const { return m_ticks.load(); }

private:
    mutable QMutex m_lock;
    QList<QPair<Ostrane::Core::DegradeReason, QString>> m_degraded;
    QStringList m_completed;
    QList<double> m_durations;
    QStringList m_failed;
    QList<bool> m_pauses;
    QStringList m_order;
    std::atomic<int> m_ticks{0};
};

// The log lines so far that begin with prefix.
QStringList LogMessages(const QString& prefix);

// ffprobe's streams of a file, frames counted.
QJsonArray Streams(const QString& file);
// The presentation times of the video frames in seconds.
QList<double> VideoFrameTimes(const QString& file);
// Every video frame decoded as it is stored (no rate conversion).
QList<QImage> Frames(const QString& file, const QSize& size);
// One audio track mixed to mono 48 kHz float.
std::vector<float> AudioTrack(const QString& file, int track);

} // namespace Tamrix::Test
