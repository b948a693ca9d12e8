#include "core/recording/SegmentMerger.h"

#include "base/logging/AppLogger.h"
#include "base/util/PrivateTempFolder.h"
#include "platform/process/BoundedRun.h"
#include "platform/process/OutputLines.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <limits>
#include <system_error>

#include <sys/stat.h>

namespace Ostrane::Core {

using Platform::BoundedRun;
using Platform::ProcessArguments;

namespace {

bool IsPresent(const QString& segment)
{
    return !segment.isEmpty() && QFileInfo::exists(segment);
}

QString Failure(const QString& title, const QString& ffmpegPath, const ProcessArguments& arguments,
                const QString& error)
{
    return title + QStringLiteral("\n\nFFmpeg: ") + ffmpegPath + QStringLiteral("\nArgs: ") + arguments.Text() +
           QStringLiteral("\n\n") + error;
}

ProcessArguments CopyArguments(const QString& input, bool concat, const QString& outputPath)
{
    ProcessArguments arguments;
    arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")});
    if (concat)
        arguments.Add({QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0")});
    arguments.Add(QStringLiteral("-i"))
        .AddQuoted(input)
        .Add({QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("0:a?"),
              QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
              QStringLiteral("-y")})
        .AddQuoted(outputPath);
    return arguments;
}

// One "file" line of ffmpeg's concat list. Inside single quotes the list
// reader takes every character literally, backslashes too; a quote is
// closed, escaped and opened again.
QByteArray ListLine(const QString& segment)
{
    QString quoted = segment;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return (QStringLiteral("file '") + quoted + QStringLiteral("'\n")).toUtf8();
}

qint64 TotalBytes(const QStringList& segments)
{
    qint64 total = 0;
    for (const QString& segment : segments)
        if (IsPresent(segment))
            total += QFileInfo(segment).size();
    return total;
}

} // namespace

int SegmentMerger::LimitMsFor(qint64 segmentBytes)
{
    constexpr qint64 gib = 1LL << 30;
    const qint64 limit = MinLimitMs + (qMax<qint64>(0, segmentBytes) * LimitMsPerGiB + gib - 1) / gib;
    return int(qMin<qint64>(limit, std::numeric_limits<int>::max()));
}

QString SegmentMerger::Merge(const QString& ffmpegPath, const QStringList& segments, const QString& outputPath)
{
    if (segments.isEmpty())
        return QStringLiteral("No recording data generated. FFmpeg process might have failed.");
    const int limitMs = LimitMsFor(TotalBytes(segments));

    if (segments.size() == 1 && IsPresent(segments.first())) {
        const ProcessArguments arguments = CopyArguments(segments.first(), false, outputPath);
        const QString error = RunAndWait(ffmpegPath, arguments, limitMs);
        if (!error.isEmpty())
            return Failure(QStringLiteral("FFmpeg single segment copy failed."), ffmpegPath, arguments, error);
        return VerifyOutput(outputPath, QStringLiteral("single segment copy"));
    }

    const QString folder = PrivateTempFolder::Path();
    const QString listPath =
        folder + QStringLiteral("/list_") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".txt");
    const ProcessArguments arguments = CopyArguments(listPath, true, outputPath);
    const auto removeList = qScopeGuard([&listPath] { QFile::remove(listPath); });
    QFile list(listPath);
    if (folder.isEmpty() || !list.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return Failure(QStringLiteral("FFmpeg merge failed."), ffmpegPath, arguments,
                       QStringLiteral("Cannot write the concat list: ") + list.errorString());
    }
    for (const QString& segment : segments)
        if (IsPresent(segment))
            list.write(ListLine(segment));
    if (!list.flush() || list.error() != QFileDevice::NoError) {
        return Failure(QStringLiteral("FFmpeg merge failed."), ffmpegPath, arguments,
                       QStringLiteral("Cannot write the concat list: ") + list.errorString());
    }
    list.close();

    const QString error = RunAndWait(ffmpegPath, arguments, limitMs);
    if (!error.isEmpty())
        return Failure(QStringLiteral("FFmpeg merge failed."), ffmpegPath, arguments, error);
    return VerifyOutput(outputPath, QStringLiteral("merge"));
}

QString SegmentMerger::RunAndWait(const QString& ffmpegPath, const ProcessArguments& arguments, int limitMs)
{
    try {
        AppLogger::Info(QStringLiteral("SegmentMerger: ") + ffmpegPath + u' ' + arguments.Text());
        const BoundedRun::Result run = BoundedRun::Run(ffmpegPath, arguments, limitMs, true);
        QString stderrText;
        for (const QString& line : Platform::OutputLines::Split(run.StdErr))
            stderrText += line + u'\n';
        switch (run.Kind) {
        case BoundedRun::Outcome::NotStarted:
            return QStringLiteral("Failed to start ffmpeg.");
        case BoundedRun::Outcome::TimedOut:
            AppLogger::Warn(QStringLiteral("SegmentMerger: FFmpeg 超过 %1 ms 未结束，已终止").arg(limitMs));
            return QStringLiteral("TimedOut: ffmpeg did not finish within %1 ms and was killed.\n--- stderr ---\n")
                       .arg(limitMs) +
                   stderrText;
        case BoundedRun::Outcome::Exited:
            break;
        }
        if (run.ExitCode == 0)
            return {};
        return QStringLiteral("ExitCode=") + QString::number(run.ExitCode) + QStringLiteral("\n--- stderr ---\n") +
               stderrText;
    } catch (const std::exception& error) {
        return QStringLiteral("RunAndWait exception: ") + QString::fromUtf8(error.what());
    }
}

QString SegmentMerger::VerifyOutput(const QString& outputPath, const QString& stage)
{
    const QString failed = QStringLiteral("FFmpeg ") + stage + QStringLiteral(" failed.\n\n");
    struct stat info
    {};
    if (::stat(QFile::encodeName(outputPath).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return failed + QStringLiteral("Output file was not created.");
        // Not knowing whether the output is there is no success.
        return failed + QString::fromStdString(std::generic_category().message(error));
    }
    if (!S_ISREG(info.st_mode))
        return failed + QStringLiteral("Output file was not created.");
    if (info.st_size == 0)
        return failed + QStringLiteral("Output file is empty.");
    return {};
}

} // namespace Ostrane::Core
