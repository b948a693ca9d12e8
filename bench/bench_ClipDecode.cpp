// Decoding a finished 1920x1080 clip for playback: frames per second of the
// ffmpeg frame pump and of the in-process frame pump, each drained as fast as
// it delivers, against ffmpeg decoding the same clip to BGRA into null in the
// same run. Target: both ratios at least 0.9.
#include "core/recording/ClipProbe.h"
#include "core/recording/FfmpegFramePump.h"
#include "platform/media/WindowsFramePump.h"
#include "platform/process/BoundedRun.h"

#include "support/FfmpegFixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

using Ostrane::Core::ClipProbe;
using Ostrane::Core::FfmpegFramePump;
using Ostrane::Platform::BoundedRun;
using Ostrane::Platform::ClipInfo;
using Ostrane::Platform::ProcessArguments;
using Ostrane::Platform::ShowFrame;
using Ostrane::Platform::WindowsFramePump;

namespace {

constexpr int Seconds = 10;
constexpr int Fps = 30;

// Asks for each frame's own time in turn, so every frame is taken once.
template<typename Pump> double DrainFps(Pump& pump, int frames)
{
    QElapsedTimer timer;
    timer.start();
    int taken = 0;
    double last = -1;
    while (taken < frames && timer.elapsed() < 120'000) {
        QCoro::Task<std::optional<ShowFrame>> read = pump.ReadUpToAsync((taken + 0.5) / Fps);
        const std::optional<ShowFrame> frame = QCoro::waitFor(std::move(read));
        if (frame && frame->Pts() > last) {
            last = frame->Pts();
            taken = static_cast<int>(std::lround(last * Fps)) + 1;
        }
    }
    return taken / (double(timer.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString ffmpeg = Tamrix::Test::SystemFfmpeg();
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("full-hd.mp4"));
    if (ffmpeg.isEmpty() ||
        !Tamrix::Test::RunSystemFfmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(Fps).arg(Seconds),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip})) {
        out << "Debian's ffmpeg is missing or could not make the clip\n";
        return 1;
    }
    const std::optional<ClipInfo> info = ClipProbe::Probe(ffmpeg, clip);
    if (!info) {
        out << "the clip did not probe\n";
        return 1;
    }
    const int frames = Seconds * Fps;

    ProcessArguments baseline;
    baseline.Add({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-nostdin"), QStringLiteral("-i"), clip, QStringLiteral("-map"),
                  QStringLiteral("0:v:0"), QStringLiteral("-vf"), QStringLiteral("format=bgra"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    QElapsedTimer timer;
    timer.start();
    const BoundedRun::Result run = BoundedRun::Run(ffmpeg, baseline, 120'000, true);
    const double baselineFps = frames / (double(timer.nsecsElapsed()) / 1e9);
    if (run.Kind != BoundedRun::Outcome::Exited || run.ExitCode != 0) {
        out << "the baseline decode failed\n";
        return 1;
    }

    // The pump's own command into a pipe that cat drains: what ffmpeg's raw
    // output through a pipe allows before the pump reads a byte. The shell
    // only passes its positional arguments on.
    ProcessArguments piped;
    piped.Add({QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" | cat > /dev/null"), ffmpeg});
    piped.Add(FfmpegFramePump::DecodeArguments(clip, 0.0, info->Fps).List());
    timer.restart();
    const BoundedRun::Result pipedRun = BoundedRun::Run(QStringLiteral("/bin/sh"), piped, 120'000, true);
    const double pipedFps = frames / (double(timer.nsecsElapsed()) / 1e9);
    if (pipedRun.Kind != BoundedRun::Outcome::Exited || pipedRun.ExitCode != 0) {
        out << "the piped decode failed\n";
        return 1;
    }

    FfmpegFramePump ffmpegPump(ffmpeg, clip, *info);
    ffmpegPump.Restart(0.0);
    const double ffmpegFps = DrainFps(ffmpegPump, frames);
    ffmpegPump.Dispose();

    WindowsFramePump windowsPump(clip, *info);
    windowsPump.Seek(0.0);
    const double windowsFps = DrainFps(windowsPump, frames);
    windowsPump.Dispose();

    out << "clip: 1920x1080, " << frames << " frames at " << Fps << " fps\n";
    out << "ffmpeg to BGRA into null: " << baselineFps << " fps (baseline)\n";
    out << "ffmpeg raw BGRA into cat: " << pipedFps << " fps (the pipe alone, ratio " << pipedFps / baselineFps
        << ")\n";
    out << "ffmpeg frame pump:        " << ffmpegFps << " fps, ratio " << ffmpegFps / baselineFps
        << " (target >= 0.9), " << ffmpegFps / pipedFps << " of the pipe alone\n";
    out << "in-process frame pump:    " << windowsFps << " fps, ratio " << windowsFps / baselineFps
        << " (target >= 0.9)\n";
    return 0;
}
