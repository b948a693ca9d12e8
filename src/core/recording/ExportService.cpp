#include "core/recording/ExportService.h"

#include "base/logging/AppLogger.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegProcess.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/WindowsGifExporter.h"
#include "platform/process/ChildProcessLauncher.h"
#include "platform/process/OutputLines.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroSignal>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace Ostrane::Core {

using Platform::ChildProcessLauncher;
using Platform::ProcessArguments;

namespace {

QualityProfile ProfileOf(const QString& presetId)
{
    return RecordPresets::Resolve(presetId).ToProfile();
}

// Halves to the even neighbour, as the quality table is defined.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

struct FfmpegReady
{
    std::optional<QString> Ffmpeg;
    double DurationSec = 0;
};

// A copy that lands under the target name only when complete.
std::optional<QString> CopyMaster(const QString& masterPath, const QString& outputPath)
{
    const QString temporary =
        ExportService::TemporaryBeside(outputPath, ExportService::ExtensionFor(RecordFormat::Mp4));
    try {
        QFile source(masterPath);
        if (!source.copy(temporary))
            throw std::runtime_error(source.errorString().toStdString());
        ExportService::ReplaceWith(temporary, outputPath);
        return std::nullopt;
    } catch (const std::exception& error) {
        QFile::remove(temporary);
        return QStringLiteral("复制母带失败：") + QString::fromUtf8(error.what());
    }
}

} // namespace

QString ExportService::ExtensionFor(RecordFormat format)
{
    switch (format) {
    case RecordFormat::Gif:
        return QStringLiteral(".gif");
    case RecordFormat::WebP:
        return QStringLiteral(".webp");
    default:
        return QStringLiteral(".mp4");
    }
}

int ExportService::WebpQualityFor(qint64 kbps)
{
    static constexpr std::array<std::pair<double, double>, 4> Points{
        {{2000, 50}, {6000, 75}, {12000, 80}, {20000, 90}}};
    const double k = double(kbps);
    if (k <= 2000)
        return std::max(40, RoundEven(50 - (2000 - k) / 150));
    if (k <= 20000) {
        for (size_t i = 1; i < Points.size(); ++i) {
            if (Points[i].first >= k) {
                const auto [k0, q0] = Points[i - 1];
                const auto [k1, q1] = Points[i];
                return RoundEven(q0 + (k - k0) / (k1 - k0) * (q1 - q0));
            }
        }
    }
    return std::min(95, RoundEven((k - 20000) / 6000 + 90));
}

QString ExportService::BuildBarGraph(double durationSec, const QString& outputLabel)
{
    // QString::number ignores the locale: always a dot.
    QString graph = QStringLiteral("[0:v]drawbox=x=0:y=ih-12:w=iw:h=12:color=black@0.4:t=fill[bg_v];"
                                   "color=c=0x0099FF@0.6:s=100x12,format=rgba[bar_tmp];"
                                   "[bar_tmp][bg_v]scale2ref=w=iw:h=12[bar][v_final_ref];"
                                   "[v_final_ref][bar]overlay=x='-w+(w*t/") +
                    QString::number(durationSec, 'f', 2) + QStringLiteral(")':y=H-12:shortest=1");
    if (!outputLabel.isEmpty())
        graph += QLatin1Char('[') + outputLabel + QLatin1Char(']');
    return graph;
}

ProcessArguments ExportService::BuildFormatArgs(RecordFormat format, bool burnProgress, const QString& presetId,
                                                double durationSec)
{
    return BuildFormatArgs(format, burnProgress, ProfileOf(presetId), durationSec);
}

ProcessArguments ExportService::BuildFormatArgs(RecordFormat format, bool burnProgress, const QualityProfile& profile,
                                                double durationSec)
{
    const bool bar = burnProgress && durationSec > 0;
    const QString prefix =
        bar ? BuildBarGraph(durationSec, QStringLiteral("burned")) + QStringLiteral(";[burned]") : QString();
    ProcessArguments arguments;
    switch (format) {
    case RecordFormat::Gif: {
        const int fps = std::min(profile.Fps, MaxGifFps);
        arguments.Add(QStringLiteral("-vf"))
            .AddQuoted(prefix +
                       QStringLiteral("fps=%1,setpts=N/FRAME_RATE/TB,split[s0][s1];"
                                      "[s0]palettegen=stats_mode=diff[p];[s1][p]paletteuse=diff_mode=rectangle")
                           .arg(fps))
            .Add({QStringLiteral("-loop"), QStringLiteral("0"), QStringLiteral("-an")});
        break;
    }
    case RecordFormat::WebP: {
        const int fps = std::min(profile.Fps, MaxWebpFps);
        const int quality = WebpQualityFor(profile.ApproxVideoBitsPerSec / 1000);
        arguments.Add(QStringLiteral("-vf"))
            .AddQuoted(prefix + QStringLiteral("setpts=PTS-STARTPTS,fps=%1").arg(fps))
            .Add({QStringLiteral("-vcodec"), QStringLiteral("libwebp"), QStringLiteral("-lossless"),
                  QStringLiteral("0"), QStringLiteral("-q:v"), QString::number(quality), QStringLiteral("-loop"),
                  QStringLiteral("0"), QStringLiteral("-an")});
        break;
    }
    default:
        if (!bar) {
            arguments.Add({QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
                           QStringLiteral("+faststart")});
            break;
        }
        arguments
            .Add({QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("0:a?"),
                  QStringLiteral("-vf")})
            .AddQuoted(BuildBarGraph(durationSec, {}))
            .Add({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                  QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QStringLiteral("-color_range"), QStringLiteral("pc")})
            .Add(profile.RateArgs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            .Add({QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-c:a"),
                  QStringLiteral("copy")});
        break;
    }
    return arguments;
}

std::optional<double> ExportService::ProgressOf(const QString& line, double durationSec)
{
    if (!line.startsWith(QLatin1String("out_time_us=")) && !line.startsWith(QLatin1String("out_time_ms=")))
        return std::nullopt;
    bool ok = false;
    // QString::toLongLong reads the C locale.
    const qint64 micros = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().toLongLong(&ok);
    if (!ok || durationSec <= 0)
        return std::nullopt;
    return std::clamp(double(micros) / 1'000'000.0 / durationSec, 0.0, ProgressCap);
}

QString ExportService::ExitCodeMessage(int exitCode, const QString& collectedStderr)
{
    return QStringLiteral("FFmpeg 退出码 %1：").arg(exitCode) + collectedStderr.right(StderrQuoted);
}

QString ExportService::TemporaryBeside(const QString& outputPath, const QString& extension)
{
    return QFileInfo(outputPath).absolutePath() + QStringLiteral("/.tamrix-export-") +
           QUuid::createUuid().toString(QUuid::Id128) + extension;
}

void ExportService::ReplaceWith(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        throw std::runtime_error(error.message());
}

QCoro::Task<std::optional<QString>> ExportService::RunWithProgressAsync(QString ffmpegPath, ProcessArguments arguments,
                                                                        double durationSec, ExportProgress progress,
                                                                        std::stop_token token)
{
    if (token.stop_requested())
        co_return Canceled;
    QString collected;
    Platform::OutputLines outLines;
    Platform::OutputLines errLines;
    const auto collect = [&collected](const QStringList& lines) {
        for (const QString& line : lines) {
            if (collected.size() >= StderrLimit)
                return;
            collected += line + QLatin1Char('\n');
        }
    };
    const auto follow = [&progress, durationSec](const QStringList& lines) {
        for (const QString& line : lines)
            if (const std::optional<double> fraction = ProgressOf(line, durationSec); fraction && progress)
                progress.Report(*fraction);
    };
    auto process = std::make_unique<QProcess>();
    QProcess* child = process.get();
    QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                     [&, child] { follow(outLines.Feed(child->readAllStandardOutput())); });
    QObject::connect(child, &QProcess::readyReadStandardError, child,
                     [&, child] { collect(errLines.Feed(child->readAllStandardError())); });
    if (!ChildProcessLauncher::Start(*child, ffmpegPath, arguments))
        co_return QStringLiteral("启动 FFmpeg 失败：") + child->errorString();
    {
        // request_stop runs this on the canceling thread; the group id works from any thread.
        const std::stop_callback kill(token, [id = child->processId()] { ChildProcessLauncher::KillGroup(id); });
        if (child->state() != QProcess::NotRunning)
            co_await qCoro(child, &QProcess::finished);
    }
    follow(outLines.Feed(child->readAllStandardOutput()));
    follow(outLines.Finish());
    collect(errLines.Feed(child->readAllStandardError()));
    collect(errLines.Finish());
    if (token.stop_requested())
        co_return Canceled;
    const int exitCode = child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -1;
    if (exitCode != 0)
        co_return ExitCodeMessage(exitCode, collected.left(StderrLimit));
    progress.Report(1.0);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExportService::ExportAsync(QString masterPath, QString outputPath,
                                                               RecordFormat format, bool burnProgress, QString presetId,
                                                               ExportProgress progress, QString ffmpegPath,
                                                               std::stop_token token, bool useWindowsEngine)
{
    if (format == RecordFormat::Mp4 && !burnProgress) {
        QFuture<std::optional<QString>> copy =
            QtConcurrent::run([masterPath, outputPath] { return CopyMaster(masterPath, outputPath); });
        std::optional<QString> copied = co_await copy;
        co_return copied;
    }
    if (format == RecordFormat::Gif && useWindowsEngine) {
        const int fps = std::min(ProfileOf(presetId).Fps, MaxGifFps);
        QCoro::Task<std::optional<QString>> gif =
            WindowsGifExporter::ExportAsync(masterPath, outputPath, burnProgress, fps, progress, token);
        std::optional<QString> result = co_await std::move(gif);
        co_return result;
    }
    // The lookup and the probe run child processes: off the UI thread.
    QFuture<FfmpegReady> prepare = QtConcurrent::run([ffmpegPath, masterPath] {
        FfmpegReady ready;
        ready.Ffmpeg = FfmpegLocator::TryFind(ffmpegPath);
        if (ready.Ffmpeg)
            ready.DurationSec = FfmpegProcess::ProbeMasterInfo(*ready.Ffmpeg, masterPath).DurationSec;
        return ready;
    });
    const FfmpegReady ready = co_await prepare;
    if (!ready.Ffmpeg)
        co_return NoFfmpeg;
    const QString temporary = TemporaryBeside(outputPath, ExtensionFor(format));
    ProcessArguments arguments;
    arguments
        .Add({QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-progress"),
              QStringLiteral("pipe:1"), QStringLiteral("-y"), QStringLiteral("-i")})
        .AddQuoted(masterPath)
        .Add(BuildFormatArgs(format, burnProgress, presetId, ready.DurationSec).List())
        .AddQuoted(temporary);
    std::optional<QString> result;
    try {
        QCoro::Task<std::optional<QString>> run =
            RunWithProgressAsync(*ready.Ffmpeg, arguments, ready.DurationSec, progress, token);
        result = co_await std::move(run);
        if (!result) {
            if (token.stop_requested())
                result = Canceled;
            else
                ReplaceWith(temporary, outputPath);
        }
    } catch (const std::exception& error) {
        result = QStringLiteral("保存导出文件失败：") + QString::fromUtf8(error.what());
    }
    if (result)
        QFile::remove(temporary);
    co_return result;
}

} // namespace Ostrane::Core
