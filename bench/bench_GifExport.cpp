// A 10 s 1000x600 master at 24 fps with moving content becomes a GIF: our
// in-process export against ffmpeg's palettegen + paletteuse command of the
// clip export at the same rate, in the same run. Targets: wall time ratio
// below 1, file size ratio at most 1.
#include "core/recording/ExportService.h"
#include "core/recording/QualityProfile.h"
#include "core/recording/WindowsGifExporter.h"
#include "platform/process/BoundedRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <stop_token>

using Ostrane::Core::ExportService;
using Ostrane::Core::QualityProfile;
using Ostrane::Core::RecordFormat;
using Ostrane::Core::WindowsGifExporter;
using Ostrane::Platform::ProcessArguments;

namespace {

constexpr int Fps = 24;

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QTemporaryDir folder;
    if (ffmpeg.isEmpty() || !folder.isValid()) {
        out << "bench_GifExport: no ffmpeg or no scratch folder\n";
        return 1;
    }
    // A screen-like picture: a still page with a window that slides over it
    // and a ticking counter.
    const QString master = folder.filePath(QStringLiteral("master.mp4"));
    const QString scene = QStringLiteral("color=c=0xf3f3f3:size=1000x600:rate=24[bg];"
                                         "testsrc2=size=360x240:rate=24[win];"
                                         "[bg]drawbox=x=40:y=40:w=920:h=60:color=0x3070c0:t=fill,"
                                         "drawgrid=w=100:h=50:t=1:c=0xd0d0d0[page];"
                                         "[page][win]overlay=x='60+t*50':y='160+20*sin(t)'");
    if (!Run(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=black:size=16x16:rate=24"), QStringLiteral("-filter_complex"), scene,
                      QStringLiteral("-t"), QStringLiteral("10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), master})) {
        out << "bench_GifExport: the master could not be made\n";
        return 1;
    }

    const QString ours = folder.filePath(QStringLiteral("ours.gif"));
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> error = WindowsGifExporter::Export(master, ours, false, Fps, {}, std::stop_token{});
    const double oursMs = double(timer.nsecsElapsed()) / 1e6;
    if (error) {
        out << "bench_GifExport: our export failed: " << *error << "\n";
        return 1;
    }

    QualityProfile profile;
    profile.Fps = Fps;
    const QString theirs = folder.filePath(QStringLiteral("ffmpeg.gif"));
    ProcessArguments arguments;
    arguments
        .Add({QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-y"), QStringLiteral("-i")})
        .AddQuoted(master)
        .Add(ExportService::BuildFormatArgs(RecordFormat::Gif, false, profile, 10.0).List())
        .AddQuoted(theirs);
    timer.restart();
    if (!Run(ffmpeg, arguments.List())) {
        out << "bench_GifExport: ffmpeg failed\n";
        return 1;
    }
    const double theirsMs = double(timer.nsecsElapsed()) / 1e6;

    const double oursBytes = double(QFileInfo(ours).size());
    const double theirsBytes = double(QFileInfo(theirs).size());
    out << QStringLiteral("bench_GifExport: ours %1 ms, %2 KiB; ffmpeg %3 ms, %4 KiB\n")
               .arg(oursMs, 0, 'f', 0)
               .arg(oursBytes / 1024, 0, 'f', 0)
               .arg(theirsMs, 0, 'f', 0)
               .arg(theirsBytes / 1024, 0, 'f', 0);
    out << QStringLiteral("bench_GifExport: time ratio %1 (target < 1), size ratio %2 (target <= 1)\n")
               .arg(oursMs / theirsMs, 0, 'f', 3)
               .arg(oursBytes / theirsBytes, 0, 'f', 3);
    return 0;
}
