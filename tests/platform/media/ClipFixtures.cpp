#include "ClipFixtures.h"

#include "platform/media/WindowsMp4Writer.h"

#include "support/FfmpegFixtures.h"

#include <QByteArray>

#include <cmath>
#include <numbers>
#include <thread>

namespace Tamrix::Test {

bool WriteMaster(const QString& path, int width, int height, int fps, double seconds, const QList<double>& tones)
{
    using Ostrane::Platform::WindowsMp4Writer;
    try {
        WindowsMp4Writer writer(path, width, height, fps, 2'000'000, static_cast<int>(tones.size()), false);
        const int frames = static_cast<int>(std::lround(seconds * fps));
        const qint64 frameTicks = WindowsMp4Writer::TicksPerSecond / fps;
        QByteArray picture(qsizetype(width) * height * 4, Qt::Uninitialized);
        const int blockFrames = 48'000 / fps;
        QByteArray pcm(qsizetype(blockFrames) * 4, Qt::Uninitialized);
        for (int k = 0; k < frames; ++k) {
            const bool red = k < fps;
            for (qsizetype i = 0; i < picture.size(); i += 4) {
                picture[i] = static_cast<char>(red ? 0 : 255);
                picture[i + 1] = 0;
                picture[i + 2] = static_cast<char>(red ? 255 : 0);
                picture[i + 3] = static_cast<char>(255);
            }
            while (!writer.CanAcceptVideo())
                std::this_thread::yield();
            writer.Write(writer.VideoStream(),
                         std::span(reinterpret_cast<const uint8_t*>(picture.constData()), std::size_t(picture.size())),
                         k * frameTicks, frameTicks);
            for (int track = 0; track < tones.size(); ++track) {
                auto* samples = reinterpret_cast<int16_t*>(pcm.data());
                for (int n = 0; n < blockFrames; ++n) {
                    const double t = double(k * blockFrames + n) / 48'000;
                    const auto value = static_cast<int16_t>(12'000 * std::sin(2 * std::numbers::pi * tones[track] * t));
                    samples[2 * n] = value;
                    samples[2 * n + 1] = value;
                }
                writer.WriteAudio(track,
                                  std::span(reinterpret_cast<const uint8_t*>(pcm.constData()), std::size_t(pcm.size())),
                                  qint64(k) * blockFrames);
            }
        }
        writer.Finish();
        return true;
    } catch (...) {
        return false;
    }
}

bool MakeFfmpegMaster(const QString& path, int width, int height, int fps, double seconds, const QList<double>& tones)
{
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("nullsrc=s=%1:r=%2:d=%3,format=gbrp,geq=r='if(lt(T,1),255,0)':g='0':"
                                         "b='if(lt(T,1),0,255)'")
                              .arg(size)
                              .arg(fps)
                              .arg(seconds)};
    for (const double tone : tones)
        arguments += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds)};
    arguments += {QStringLiteral("-map"), QStringLiteral("0:v")};
    for (int i = 0; i < tones.size(); ++i)
        arguments += {QStringLiteral("-map"), QStringLiteral("%1:a").arg(i + 1)};
    arguments += {QStringLiteral("-c:v"),
                  QStringLiteral("libx264"),
                  QStringLiteral("-preset"),
                  QStringLiteral("ultrafast"),
                  QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"),
                  QStringLiteral("-c:a"),
                  QStringLiteral("aac"),
                  QStringLiteral("-ac"),
                  QStringLiteral("2"),
                  path};
    return RunSystemFfmpeg(arguments);
}

} // namespace Tamrix::Test
