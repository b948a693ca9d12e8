// Pacing of the preview player: a 5 s, 30 fps pattern clip played through
// once on each decode path. Presented frames against the clip's own frame
// count (ffmpeg counts it in the same run), and the lateness of each
// presentation against its due time (the first shown frame's moment plus
// the frame's time). Targets: ratio at least 0.99, 95th percentile below 2 ms.
//   tests/support/run-test --pulse -- build/bench/bench_PreviewPacing
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/settings/AppSettings.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Ostrane::Core::FfmpegPlayerSurface;

namespace {

constexpr int Fps = 30;
constexpr double Seconds = 5;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int CountFrames(const QString& clip)
{
    QProcess ffmpeg;
    ffmpeg.start(Tamrix::Test::SystemFfmpeg(),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-i"), clip, QStringLiteral("-map"),
                  QStringLiteral("0:v:0"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    ffmpeg.waitForFinished(120000);
    const QString output = QString::fromUtf8(ffmpeg.readAllStandardError());
    static const QRegularExpression frames(QStringLiteral(R"(frame=\s*(\d+))"));
    int count = 0;
    for (auto it = frames.globalMatch(output); it.hasNext();)
        count = it.next().captured(1).toInt();
    return count;
}

struct Figures
{
    qint64 Presented = 0;
    std::vector<double> LatenessMs;
};

Figures Play(const QString& clip, bool inProcess)
{
    Figures figures;
    FfmpegPlayerSurface surface(inProcess);
    QCoro::Task<bool> init = surface.InitAsync(clip, false);
    if (!QCoro::waitFor(std::move(init))) {
        std::printf("  init failed: %s\n", qPrintable(surface.LastError()));
        return figures;
    }
    qint64 firstNs = 0;
    double firstPts = 0;
    QObject::connect(&surface, &FfmpegPlayerSurface::FramePresented, &surface, [&] {
        const qint64 now = NowNs();
        if (firstNs == 0) {
            firstNs = now;
            firstPts = surface.LastPresentedTime();
            return;
        }
        const double due = double(firstNs) + (surface.LastPresentedTime() - firstPts) * 1e9;
        figures.LatenessMs.push_back((double(now) - due) / 1e6);
    });
    surface.Play();
    QDeadlineTimer deadline(60000);
    while (surface.IsPlaying() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    figures.Presented = surface.FramesPresented();
    return figures;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("pattern.mp4"));
    if (!Tamrix::Test::MakePatternClip(clip, 1280, 720, Fps, Seconds, 1000) ||
        !Tamrix::Test::StageComponentFile(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"),
                                          Tamrix::Test::SystemFfmpeg(), true)) {
        std::printf("could not prepare the clip or ffmpeg\n");
        return 1;
    }
    Ostrane::Core::FfmpegLocator::Invalidate();
    const int frames = CountFrames(clip);
    std::printf("clip: 1280x720 @ %d fps, %.1f s, %d frames (ffmpeg count)\n", Fps, Seconds, frames);
    std::printf("%-12s %10s %8s %10s %10s %10s\n", "path", "presented", "ratio", "p50 ms", "p95 ms", "max ms");
    for (const bool inProcess : {false, true}) {
        const Figures figures = Play(clip, inProcess);
        const double ratio = frames > 0 ? double(figures.Presented) / frames : 0;
        std::printf("%-12s %10lld %8.3f %10.3f %10.3f %10.3f  %s\n", inProcess ? "in-process" : "ffmpeg",
                    static_cast<long long>(figures.Presented), ratio, Percentile(figures.LatenessMs, 0.5),
                    Percentile(figures.LatenessMs, 0.95), Percentile(figures.LatenessMs, 1.0),
                    ratio >= 0.99 && Percentile(figures.LatenessMs, 0.95) < 2 ? "ok" : "MISSED");
    }
    return 0;
}
