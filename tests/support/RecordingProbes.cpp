#include "support/RecordingProbes.h"

#include "base/logging/AppLogger.h"
#include "support/FfmpegFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstring>

namespace Tamrix::Test {

using Ostrane::Core::DegradeReason;
using Ostrane::Core::IRecordingSession;

SessionEvents::SessionEvents(IRecordingSession& session)
{
    QObject::connect(
        &session, &IRecordingSession::Degraded, &session,
        [this](DegradeReason reason, const QString& detail) {
            const QMutexLocker locker(&m_lock);
            m_degraded.append({reason, detail});
            m_order.append(QStringLiteral("Degraded"));
        },
        Qt::DirectConnection);
    QObject::connect(
        &session, &IRecordingSession::Completed, &session,
        [this](const QString& path, double duration) {
            const QMutexLocker locker(&m_lock);
            m_completed.append(path);
            m_durations.append(duration);
            m_order.append(QStringLiteral("Completed"));
        },
        Qt::DirectConnection);
    QObject::connect(
        &session, &IRecordingSession::Failed, &session,
        [this](const QString& message) {
            const QMutexLocker locker(&m_lock);
            m_failed.append(message);
            m_order.append(QStringLiteral("Failed"));
        },
        Qt::DirectConnection);
    QObject::connect(
        &session, &IRecordingSession::PauseStateChanged, &session,
        [this](bool paused) {
            const QMutexLocker locker(&m_lock);
            m_pauses.append(paused);
        },
        Qt::DirectConnection);
    QObject::connect(
        &session, &IRecordingSession::ProgressChanged, &session, [this] { ++m_ticks; }, Qt::DirectConnection);
}

QList<QPair<DegradeReason, QString>> SessionEvents::Degraded() const
{
    const QMutexLocker locker(&m_lock);
    return m_degraded;
}

QStringList SessionEvents::Completed() const
{
    const QMutexLocker locker(&m_lock);
    return m_completed;
}

QList<double> SessionEvents::Durations() const
{
    const QMutexLocker locker(&m_lock);
    return m_durations;
}

QStringList SessionEvents::Failed() const
{
    const QMutexLocker locker(&m_lock);
    return m_failed;
}

QList<bool> SessionEvents::Pauses() const
{
    const QMutexLocker locker(&m_lock);
    return m_pauses;
}

QStringList SessionEvents::Order() const
{
    const QMutexLocker locker(&m_lock);
    return m_order;
}

QStringList LogMessages(const QString& prefix)
{
    QStringList messages;
    for (const auto& entry : Ostrane::Core::AppLogger::GetSnapshot()) {
        if (entry.Message.startsWith(prefix))
            messages.append(entry.Message);
    }
    return messages;
}

namespace {

QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QByteArray DecodeToStdout(const QStringList& arguments)
{
    return Run(SystemFfmpeg(),
               QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")} +
                   arguments);
}

} // namespace

QJsonArray Streams(const QString& file)
{
    const QByteArray json =
        Run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                        QStringLiteral("-of"), QStringLiteral("json"), file});
    return QJsonDocument::fromJson(json).object().value(u"streams").toArray();
}

QList<double> VideoFrameTimes(const QString& file)
{
    const QByteArray text =
        Run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), file});
    QList<double> times;
    for (const QByteArray& line : text.split('\n')) {
        bool ok = false;
        const double time = line.trimmed().toDouble(&ok);
        if (ok)
            times.append(time);
    }
    std::sort(times.begin(), times.end());
    return times;
}

QList<QImage> Frames(const QString& file, const QSize& size)
{
    const QByteArray raw = DecodeToStdout({QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                           QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
                                           QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                           QStringLiteral("rgb24"), QStringLiteral("-")});
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= raw.size(); at += frameBytes)
        frames.append(QImage(reinterpret_cast<const uchar*>(raw.constData() + at), size.width(), size.height(),
                             size.width() * 3, QImage::Format_RGB888)
                          .copy());
    return frames;
}

std::vector<float> AudioTrack(const QString& file, int track)
{
    const QByteArray raw =
        DecodeToStdout({QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(track),
                        QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
                        QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
    std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace Tamrix::Test
