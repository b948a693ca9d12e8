#include "core/capture/BitmapConversion.h"

#include "core/capture/CapturedFrame.h"
#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/util/Numeric.h"
#include "platform/native/InvalidOperationError.h"

#include <QBuffer>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace Ostrane::Core::Capture {
namespace {

// The target prepared for the next capture. Images are only moved under the
// lock; they are freed after it is released.
struct CaptureTargetSlot
{
    std::mutex Lock;
    QImage Parked;
    bool ShutDown = false;
};

CaptureTargetSlot& Slot()
{
    static CaptureTargetSlot slot;
    return slot;
}

QImage TakeParked()
{
    CaptureTargetSlot& slot = Slot();
    const std::lock_guard guard(slot.Lock);
    return std::exchange(slot.Parked, QImage());
}

void SetStandardDpi(QImage& image)
{
    static const int dotsPerMeter = SaturatingRoundToInt(96.0 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QImage NewImage(const QSize& size, QImage::Format format)
{
    QImage image(size, format);
    if (image.isNull())
        throw std::bad_alloc();
    SetStandardDpi(image);
    return image;
}

QString MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& known) {
        return QString::fromUtf8(known.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// Runs one road; its error's message goes to failure.
template<class Road> QImage TryRoad(Road road, QString& failure)
{
    try {
        return road();
    } catch (...) {
        failure = MessageOf(std::current_exception());
        return QImage();
    }
}

QImage CloneRoad(const QImage& bitmap)
{
    QImage copy(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull())
        throw std::bad_alloc();
    copy.fill(Qt::transparent);
    {
        QPainter painter;
        if (!painter.begin(&copy))
            throw std::runtime_error("QPainter::begin");
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, bitmap.width(), bitmap.height()), bitmap);
    }
    return BitmapConversion::ToAvaloniaBitmapCore(copy);
}

QImage StreamRoad(const QImage& bitmap)
{
    QByteArray bytes;
    {
        QBuffer stream(&bytes);
        stream.open(QIODevice::WriteOnly);
        if (!bitmap.save(&stream, "BMP"))
            throw std::runtime_error("BMP encode");
    }
    const QImage decoded = QImage::fromData(bytes, "BMP");
    if (decoded.isNull())
        throw std::runtime_error("BMP decode");
    const QImage premultiplied = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(decoded.size(), QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull() || result.isNull())
        throw std::bad_alloc();
    result.setDotsPerMeterX(decoded.dotsPerMeterX());
    result.setDotsPerMeterY(decoded.dotsPerMeterY());
    BitmapConversion::CopyPixelRows(premultiplied.constBits(), premultiplied.bytesPerLine(), result.bits(),
                                    result.bytesPerLine(), result.height());
    return result;
}

} // namespace

void BitmapConversion::CopyPixelRows(const uchar* source, qsizetype sourceStride, uchar* destination,
                                     qsizetype destinationStride, int rows)
{
    if (rows <= 0)
        return;
    if (sourceStride == destinationStride && sourceStride > 0) {
        std::memcpy(destination, source, static_cast<size_t>(destinationStride) * static_cast<size_t>(rows));
        return;
    }
    const auto rowBytes = static_cast<size_t>(std::min<qsizetype>(destinationStride, std::abs(sourceStride)));
    for (int row = 0; row < rows; ++row)
        std::memcpy(destination + row * destinationStride, source + row * sourceStride, rowBytes);
}

QImage BitmapConversion::ToAvaloniaBitmapCore(const QImage& bitmap)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return QImage();
    QImage target;
    {
        const auto scope = PerformanceTimer::Measure(QStringLiteral("BitmapConversion.Allocate"));
        target = NewImage(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
    }
    QImage source;
    {
        const auto scope = PerformanceTimer::Measure(QStringLiteral("BitmapConversion.LockBits"));
        source = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                     ? bitmap
                     : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (source.isNull())
            throw std::runtime_error("LockBits");
    }
    {
        const auto scope = PerformanceTimer::Measure(QStringLiteral("BitmapConversion.CopyPixels"));
        CopyPixelRows(source.constBits(), source.bytesPerLine(), target.bits(), target.bytesPerLine(),
                      std::min(target.height(), source.height()));
    }
    return target;
}

QImage BitmapConversion::ToAvaloniaBitmap(const QImage& bitmap)
{
    if (bitmap.isNull())
        return QImage();
    QString failure;
    QImage result = TryRoad([&] { return ToAvaloniaBitmapCore(bitmap); }, failure);
    if (!failure.isNull()) {
        AppLogger::Warn(u"BitmapConversion.ToAvaloniaBitmap 快路径异常: " + failure);
        failure = QString();
        result = TryRoad([&] { return CloneRoad(bitmap); }, failure);
    }
    if (!failure.isNull()) {
        AppLogger::Warn(u"BitmapConversion.ToAvaloniaBitmap 克隆直拷重试失败，改用极速 BMP 流回退: " + failure);
        failure = QString();
        result = TryRoad([&] { return StreamRoad(bitmap); }, failure);
    }
    if (!failure.isNull()) {
        AppLogger::Warn(u"BitmapConversion.ToAvaloniaBitmap 全部回退路径均失败: " + failure);
        return QImage();
    }
    return result;
}

QImage BitmapConversion::ToAvaloniaCaptureBitmap(const CapturedFrame& frame)
{
    if (!frame.HasOpaqueDib())
        return ToAvaloniaBitmap(frame.FullScreen());

    const QSize size = frame.FullScreen().size();
    QImage target;
    bool reused = false;
    try {
        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("BitmapConversion.Allocate"));
            QImage parked = TakeParked();
            if (!parked.isNull() && parked.size() == size) {
                target = std::move(parked);
                reused = true;
            } else {
                parked = QImage(); // another screen size: the prepared target is of no use
                target = NewImage(size, QImage::Format_RGB32);
            }
        }
        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("BitmapConversion.CopyOpaqueDib"));
            if (!frame.TryCopyOpaqueDibTo(target.bits(), target.bytesPerLine(), target.height()))
                throw Platform::InvalidOperationError(QStringLiteral("原生截图像素不可用"));
        }
        if (AppLogger::IsVerbose())
            AppLogger::Debug(u"PERF BitmapConversion.CaptureTarget reused=" +
                             (reused ? QStringLiteral("True") : QStringLiteral("False")) + u" size=" +
                             QString::number(size.width()) + u'x' + QString::number(size.height()) +
                             u" opaqueDib=True");
        return target;
    } catch (...) {
        target = QImage();
        AppLogger::Warn(u"BitmapConversion: 原生截图直拷失败，恢复通用转换：" + MessageOf(std::current_exception()));
    }
    return ToAvaloniaBitmap(frame.FullScreen());
}

void BitmapConversion::PrepareCaptureTarget(const QSize& size, std::stop_token cancellation)
{
    if (cancellation.stop_requested() || size.width() < 1 || size.height() < 1 ||
        qint64{size.width()} * size.height() * 4 > MaxPreparedTargetBytes)
        return;
    QImage blank;
    try {
        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureStartup.PrepareBlankTarget"));
            blank = NewImage(size, QImage::Format_RGB32);
            // Touches every page now, so the first capture does not.
            std::memset(blank.bits(), 0, static_cast<size_t>(blank.sizeInBytes()));
        }
        QImage unused; // freed once the lock is released
        CaptureTargetSlot& slot = Slot();
        {
            const std::lock_guard guard(slot.Lock);
            if (cancellation.stop_requested() || slot.ShutDown)
                unused = std::move(blank);
            else
                unused = std::exchange(slot.Parked, std::move(blank));
        }
    } catch (...) {
        AppLogger::Warn(u"BitmapConversion: 空白截图缓冲预备失败，正式截图正常分配：" +
                        MessageOf(std::current_exception()));
    }
}

void BitmapConversion::ShutdownCaptureTargetPreparation()
{
    QImage taken; // freed after the guard below has released the lock
    CaptureTargetSlot& slot = Slot();
    const std::lock_guard guard(slot.Lock);
    slot.ShutDown = true;
    taken = std::exchange(slot.Parked, QImage());
}

} // namespace Ostrane::Core::Capture
