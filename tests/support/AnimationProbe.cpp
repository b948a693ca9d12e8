#include "support/AnimationProbe.h"

#include "support/FfmpegFixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

namespace Tamrix::Test {

namespace {

QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QString Ffprobe()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

} // namespace

DecodedFrames DecodeFrames(const QString& path, int width, int height)
{
    DecodedFrames decoded{width, height, {}};
    const QByteArray raw =
        Run(SystemFfmpeg(),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
             path, QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-f"),
             QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-")});
    const qsizetype frameBytes = qsizetype(width) * height * 4;
    for (qsizetype offset = 0; frameBytes > 0 && offset + frameBytes <= raw.size(); offset += frameBytes)
        decoded.Frames.append(raw.mid(offset, frameBytes));
    return decoded;
}

QList<int> GifDelays(const QString& path)
{
    const QByteArray text = Run(
        Ffprobe(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-min_delay"), QStringLiteral("1"),
                    QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                    QStringLiteral("packet=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<int> delays;
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            delays.append(line.trimmed().toInt());
    return delays;
}

QString ProbeStreamEntry(const QString& path, const QString& stream, const QString& entry)
{
    const QByteArray text =
        Run(Ffprobe(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream,
                        QStringLiteral("-show_entries"), QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                        QStringLiteral("default=nw=1:nk=1"), path});
    return QString::fromUtf8(text).trimmed();
}

double MeanDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 1e9;
    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i % 4 == 3)
            continue;
        sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
        ++count;
    }
    return sum / double(count);
}

double BlockDifference(const QByteArray& a, const QByteArray& b, int width, int height)
{
    if (a.size() != b.size() || a.size() < qsizetype(width) * height * 4)
        return 1e9;
    double worst = 0;
    for (int by = 0; by + 8 <= height; by += 8)
        for (int bx = 0; bx + 8 <= width; bx += 8)
            for (int c = 0; c < 3; ++c) {
                double sa = 0, sb = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        const qsizetype i = (qsizetype(y) * width + x) * 4 + c;
                        sa += uchar(a[i]);
                        sb += uchar(b[i]);
                    }
                worst = std::max(worst, std::abs(sa - sb) / 64.0);
            }
    return worst;
}

} // namespace Tamrix::Test
