#pragma once

#include "core/recording/ExportProgress.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>

namespace Ostrane::Core {

// A finished recording as an animated GIF without ffmpeg: the in-process
// reader decodes the master, the frames are resampled to a fixed rate, the
// progress bar is painted on request, and our GIF writer fills a temporary
// file beside the target, which is moved into place only when complete.
class WindowsGifExporter
{
public:
    static constexpr qint64 TicksPerSecond = 10'000'000;
    static constexpr int MaxFps = 24;
    static constexpr int BarHeight = 12;
    static inline const QString Canceled = QStringLiteral("已取消");

    WindowsGifExporter() = delete;

    // Export on a worker thread, the rate clamped to 1...24; none on success,
    // else the text for the user.
    static QCoro::Task<std::optional<QString>> ExportAsync(QString masterPath, QString outputPath, bool burnProgress,
                                                           int fps, ExportProgress progress, std::stop_token token);
    static std::optional<QString> Export(const QString& masterPath, const QString& outputPath, bool burnProgress,
                                         int fps, const ExportProgress& progress, std::stop_token token);

    // Paints the bar into the bottom 12 rows of a top-down BGRA frame.
    static void BurnProgress(std::span<uint8_t> frame, int width, int height, double fraction);

    // Frames of a clip of durationTicks at fps: the duration times fps, rounded up.
    static qint64 FrameCount(qint64 durationTicks, int fps);
    // Start of output frame i in ticks.
    static qint64 FrameTime(qint64 index, int fps);
    // Delay of output frame i in hundredths of a second: the rounded frame
    // boundaries apart, so that the delays add up to the duration.
    static int FrameDelay(qint64 index, qint64 durationTicks, int fps);
};

} // namespace Ostrane::Core
