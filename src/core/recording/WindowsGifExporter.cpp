#include "core/recording/WindowsGifExporter.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "platform/media/WindowsGifWriter.h"
#include "platform/media/WindowsMediaReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Ostrane::Core {

namespace {

const QString FailurePrefix = QStringLiteral("Windows GIF 转换失败：");

qint64 Multiply(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throw std::overflow_error("GIF 时间计算溢出");
    return result;
}

qint64 Add(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw std::overflow_error("GIF 时间计算溢出");
    return result;
}

qint64 TicksOf(double seconds)
{
    const double ticks = std::round(seconds * double(WindowsGifExporter::TicksPerSecond));
    if (!(ticks < double(std::numeric_limits<qint64>::max())))
        return std::numeric_limits<qint64>::max();
    return qint64(ticks);
}

qint64 Hundredths(qint64 ticks)
{
    return Add(ticks, 50'000) / 100'000;
}

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The export's own threads: a long conversion never holds the global pool.
QThreadPool& ExportPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

} // namespace

qint64 WindowsGifExporter::FrameCount(qint64 durationTicks, int fps)
{
    return Add(Multiply(durationTicks, fps), TicksPerSecond - 1) / TicksPerSecond;
}

qint64 WindowsGifExporter::FrameTime(qint64 index, int fps)
{
    return Multiply(index, TicksPerSecond) / fps;
}

int WindowsGifExporter::FrameDelay(qint64 index, qint64 durationTicks, int fps)
{
    const qint64 start = FrameTime(index, fps);
    const qint64 end = std::min(FrameTime(Add(index, 1), fps), durationTicks);
    const qint64 delay = std::max<qint64>(1, Hundredths(end) - Hundredths(start));
    if (delay > 0xFFFF)
        throw std::overflow_error("GIF 帧延时超出 16 位");
    return int(delay);
}

void WindowsGifExporter::BurnProgress(std::span<uint8_t> frame, int width, int height, double fraction)
{
    if (width <= 0 || height <= 0 || frame.size() < size_t(width) * size_t(height) * 4)
        return;
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    const int filled = int(std::floor(f * width));
    // std::nearbyint rounds halves to even in the default rounding mode.
    const auto round = [](double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
    for (int y = std::max(height - BarHeight, 0); y < height; ++y) {
        uint8_t* row = frame.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            if (x < filled) {
                p[0] = round(p[0] * 0.24 + 153);
                p[1] = round(p[1] * 0.24 + 91.8);
                p[2] = round(p[2] * 0.24);
            } else {
                p[0] = round(p[0] * 0.6);
                p[1] = round(p[1] * 0.6);
                p[2] = round(p[2] * 0.6);
            }
            p[3] = 255;
        }
    }
}

QCoro::Task<std::optional<QString>> WindowsGifExporter::ExportAsync(QString masterPath, QString outputPath,
                                                                    bool burnProgress, int fps, ExportProgress progress,
                                                                    std::stop_token token)
{
    const int rate = std::clamp(fps, 1, MaxFps);
    QFuture<std::optional<QString>> work = QtConcurrent::run(
        &ExportPool(), [=] { return Export(masterPath, outputPath, burnProgress, rate, progress, token); });
    std::optional<QString> result = co_await work;
    co_return result;
}

std::optional<QString> WindowsGifExporter::Export(const QString& masterPath, const QString& outputPath,
                                                  bool burnProgress, int fps, const ExportProgress& progress,
                                                  std::stop_token token)
{
    const int rate = std::clamp(fps, 1, MaxFps);
    QString temporary;
    std::unique_ptr<Platform::WindowsMediaReader> reader;
    std::unique_ptr<Platform::WindowsGifWriter> writer;
    std::optional<QString> result;
    try {
        ThrowIfCanceled(token);
        const QString output = AbsolutePath(outputPath);
        if (output.compare(AbsolutePath(masterPath), Qt::CaseInsensitive) == 0)
            throw std::runtime_error("GIF 目标文件不能覆盖录制母带");
        temporary = QFileInfo(output).absolutePath() + QStringLiteral("/.tamrix-gif-") +
                    QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");

        reader = std::make_unique<Platform::WindowsMediaReader>(masterPath, false);
        const Platform::ClipInfo& info = reader->Info();
        if (!std::isfinite(info.DurationSec) || info.DurationSec <= 0)
            throw std::runtime_error("视频时长无效");
        const int width = info.Width;
        const int height = info.Height;
        if (width < 1 || width > Platform::WindowsGifWriter::MaxSide || height < 1 ||
            height > Platform::WindowsGifWriter::MaxSide)
            throw std::runtime_error("GIF 宽高须在 1～65535 像素内");
        const qint64 duration = TicksOf(info.DurationSec);
        const qint64 count = FrameCount(duration, rate);

        const size_t bytes = size_t(width) * size_t(height) * 4;
        std::vector<uint8_t> current(bytes), next(bytes), paint(burnProgress ? bytes : 0);
        double seconds = 0;
        if (!reader->ReadVideo(current, seconds))
            throw std::runtime_error("视频没有可导出的画面");
        bool hasNext = reader->ReadVideo(next, seconds);
        qint64 nextTime = TicksOf(seconds);

        writer = std::make_unique<Platform::WindowsGifWriter>(temporary, width, height);
        progress.Report(0.0);
        int reported = 0;
        for (qint64 i = 0; i < count; ++i) {
            ThrowIfCanceled(token);
            const qint64 time = FrameTime(i, rate);
            // The newest decoded frame at or before this output time.
            while (hasNext && nextTime <= time) {
                ThrowIfCanceled(token);
                std::swap(current, next);
                hasNext = reader->ReadVideo(next, seconds);
                nextTime = TicksOf(seconds);
            }
            std::span<const uint8_t> frame = current;
            if (burnProgress) {
                std::copy(current.begin(), current.end(), paint.begin());
                BurnProgress(paint, width, height, double(time) / double(duration));
                frame = paint;
            }
            writer->WriteFrame(frame, FrameDelay(i, duration, rate));
            const int percent = int(Multiply(i + 1, 99) / count);
            if (percent > reported) {
                reported = percent;
                progress.Report(percent / 100.0);
            }
        }
        ThrowIfCanceled(token);
        writer->Finish();
        AppLogger::Info(QStringLiteral("Windows GIF 转换：%1x%2 %3 帧 @%4fps 进度条=%5")
                            .arg(width)
                            .arg(height)
                            .arg(count)
                            .arg(rate)
                            .arg(burnProgress ? QStringLiteral("True") : QStringLiteral("False")));
        writer.reset();
        reader.reset();
        ThrowIfCanceled(token);
        std::error_code error;
        std::filesystem::rename(temporary.toStdString(), output.toStdString(), error);
        if (error)
            throw std::runtime_error(QStringLiteral("移动 GIF 文件失败：%1")
                                         .arg(QString::fromLocal8Bit(error.message().c_str()))
                                         .toStdString());
        temporary.clear();
        progress.Report(1.0);
    } catch (const OperationCanceledError&) {
        result = Canceled;
    } catch (const std::exception& exception) {
        result = FailurePrefix + QString::fromUtf8(exception.what());
    }
    writer.reset();
    reader.reset();
    if (!temporary.isEmpty())
        QFile::remove(temporary);
    return result;
}

} // namespace Ostrane::Core
