#pragma once

#include "core/recording/ExportProgress.h"
#include "core/recording/QualityProfile.h"
#include "core/recording/RecordFormat.h"
#include "platform/process/ProcessArguments.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stop_token>

namespace Ostrane::Core {

// Turns the master MP4 of a finished recording into the file the user
// saves: a plain copy, an MP4 with the progress bar burned in, a GIF or a
// WebP. Conversions run ffmpeg with its progress on standard output and
// write a temporary file beside the target that replaces it only when
// ffmpeg succeeded; a failure or a cancel leaves the target as it was.
// Results: none on success, else the text for the user. UI thread.
class ExportService
{
public:
    static constexpr int BarHeight = 12;
    static constexpr int MaxGifFps = 24;
    static constexpr int MaxWebpFps = 30;
    static constexpr double ProgressCap = 0.99;
    static constexpr int StderrLimit = 4000;
    static constexpr int StderrQuoted = 600;
    static inline const QString Canceled = QStringLiteral("已取消");
    static inline const QString NoFfmpeg =
        QStringLiteral("未检测到 FFmpeg，无法转码（可在「设置 → 录屏」手动指定路径）");

    ExportService() = delete;

    static QString ExtensionFor(RecordFormat format);
    // ffmpegPath is the RecFfmpegPath setting; useWindowsEngine makes a GIF
    // with our own writer and no ffmpeg.
    static QCoro::Task<std::optional<QString>> ExportAsync(QString masterPath, QString outputPath, RecordFormat format,
                                                           bool burnProgress, QString presetId, ExportProgress progress,
                                                           QString ffmpegPath, std::stop_token token,
                                                           bool useWindowsEngine);

    // Everything between the input and the output file.
    static Platform::ProcessArguments BuildFormatArgs(RecordFormat format, bool burnProgress, const QString& presetId,
                                                      double durationSec);
    static Platform::ProcessArguments BuildFormatArgs(RecordFormat format, bool burnProgress,
                                                      const QualityProfile& profile, double durationSec);
    static int WebpQualityFor(qint64 kbps);
    static QString BuildBarGraph(double durationSec, const QString& outputLabel);
    // Progress from the out_time lines, capped until ffmpeg exits with 0.
    static QCoro::Task<std::optional<QString>> RunWithProgressAsync(QString ffmpegPath,
                                                                    Platform::ProcessArguments arguments,
                                                                    double durationSec, ExportProgress progress,
                                                                    std::stop_token token);

    // The fraction an out_time line stands for; none for other lines and
    // values that do not parse.
    static std::optional<double> ProgressOf(const QString& line, double durationSec);
    // The error of a non-zero exit: the last 600 characters of what was collected.
    static QString ExitCodeMessage(int exitCode, const QString& collectedStderr);

    // ".tamrix-export-" + a new GUID + the extension, beside output.
    static QString TemporaryBeside(const QString& outputPath, const QString& extension);
    // Moves source onto target, replacing it; throws with the reason.
    static void ReplaceWith(const QString& source, const QString& target);
};

} // namespace Ostrane::Core
