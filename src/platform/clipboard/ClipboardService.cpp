#include "platform/clipboard/ClipboardService.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "platform/clipboard/ClipboardImageCodec.h"
#include "platform/clipboard/Win32Clipboard.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>

namespace Ostrane::Core {
namespace {

using Platform::ClipboardFormatEntry;
using Platform::ClipboardImageCodec;
using Platform::Win32Clipboard;

struct ServiceState
{
    // Moved on by every image request and every text write.
    std::atomic<qint64> RequestNumber{0};
    // The sequence number right after this service's last image write.
    std::atomic<quint32> LastSequence{0};
    std::atomic<bool> LastImageHadAlpha{false};
    // One thread: image writes run one at a time, in the order requested.
    QThreadPool Writer;

    ServiceState()
    {
        Writer.setMaxThreadCount(1);
        Writer.setObjectName(QStringLiteral("Ostrane.ClipboardImageWriter"));
    }
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

QList<ClipboardFormatEntry> ImageFormats(const QImage& bitmap, bool withAlpha)
{
    QList<ClipboardFormatEntry> entries;
    entries.append({Win32Clipboard::BitmapFormat, 0, ClipboardImageCodec::BuildBmpFile(bitmap, withAlpha)});
    // Most programs here read PNG rather than BMP, so opaque images offer it too.
    QString error;
    const QByteArray png =
        ClipboardImageCodec::EncodePng(withAlpha ? bitmap : bitmap.convertToFormat(QImage::Format_RGB32), &error);
    if (png.isEmpty())
        AppLogger::Warn(u"ClipboardService.ConvertBitmapToPng 失败，跳过 PNG 格式：" + error);
    else
        entries.append({Win32Clipboard::PngFormat, 0, png});
    return entries;
}

bool WriteImage(const QImage& bitmap, std::optional<bool> preserveAlpha, qint64 request, quint32 expectedSequence)
{
    ServiceState& state = State();
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.SetImage"));
    if (state.RequestNumber.load() != request)
        return false;
    const bool withAlpha = preserveAlpha.value_or(ClipboardService::HasSemiTransparentPixels(bitmap));
    const QList<ClipboardFormatEntry> entries = ImageFormats(bitmap, withAlpha);
    if (state.RequestNumber.load() != request)
        return false;

    // Asked on the UI thread with the clipboard in hand: a text write or a
    // newer request made meanwhile wins, and so does another program's copy.
    const auto shouldWrite = [&state, request, expectedSequence] {
        if (state.RequestNumber.load() != request)
            return false;
        const quint32 now = Win32Clipboard::GetClipboardSequenceNumber();
        const quint32 ownLast = state.LastSequence.load();
        return now == expectedSequence || (ownLast != 0 && now == ownLast);
    };
    const Platform::ClipboardWriteResult result = Win32Clipboard::SetClipboardFormats(entries, shouldWrite);
    if (!result.Written)
        return false;
    state.LastSequence.store(result.SequenceNumber);
    state.LastImageHadAlpha.store(withAlpha);
    return true;
}

bool IsTransparentAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) < 250;
}

// One step of TryGetImage; its errors are logged and the next step is tried.
template<class F> QImage ImageStep(const QString& failureText, F step)
{
    try {
        return step();
    } catch (const std::exception& error) {
        AppLogger::Warn(failureText + QString::fromUtf8(error.what()));
    }
    return {};
}

} // namespace

QFuture<bool> ClipboardService::SetImageAsyncCore(const QImage& bitmap, std::optional<bool> preserveAlpha)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    if (bitmap.isNull()) {
        promise->setException(std::make_exception_ptr(std::invalid_argument("bitmap")));
        promise->finish();
        return future;
    }
    ServiceState& state = State();
    const qint64 request = state.RequestNumber.fetch_add(1) + 1;
    const quint32 expectedSequence = Win32Clipboard::GetClipboardSequenceNumber();
    state.Writer.start([promise, bitmap, preserveAlpha, request, expectedSequence] {
        try {
            promise->addResult(WriteImage(bitmap, preserveAlpha, request, expectedSequence));
        } catch (const std::exception& error) {
            AppLogger::Error(QStringLiteral("ClipboardService.SetImage 失败。"), error);
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

void ClipboardService::SetText(const QString& text)
{
    if (text.isNull())
        throw std::invalid_argument("text");
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.SetText"));
    State().RequestNumber.fetch_add(1);
    try {
        Win32Clipboard::SetText(text);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("ClipboardService.SetText 失败。"), error);
        throw;
    }
}

QImage ClipboardService::TryGetImage()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.TryGetImage"));
    QImage image = ImageStep(QStringLiteral("ClipboardService.TryGetImage: PNG 解码异常："), [] {
        const std::optional<QByteArray> png = Win32Clipboard::TryGetRegisteredFormatBytes(Win32Clipboard::PngFormat);
        if (!png)
            return QImage();
        const ClipboardImageCodec::Decoded decoded = ClipboardImageCodec::DecodePng(*png);
        if (!decoded.Error.isEmpty())
            AppLogger::Warn(u"ClipboardService.TryDecodePng 失败：" + decoded.Error);
        return decoded.Image;
    });
    if (!image.isNull())
        return image;

    // One read of "image/bmp" serves both of its header forms.
    std::optional<QByteArray> dib;
    try {
        dib = Win32Clipboard::TryGetDib();
    } catch (const std::exception&) {
    }
    if (!dib)
        return {};
    image = ImageStep(QStringLiteral("ClipboardService.TryGetImage: DIBV5 解码异常："), [&dib] {
        if (dib->size() < ClipboardImageCodec::DibV5HeaderSize)
            return QImage();
        const ClipboardImageCodec::Decoded decoded = ClipboardImageCodec::DecodeDibV5(*dib);
        if (!decoded.Error.isEmpty())
            AppLogger::Warn(u"ClipboardService.TryDecodeDibV5 失败：" + decoded.Error);
        return decoded.Image;
    });
    if (!image.isNull())
        return image;
    return ImageStep(QStringLiteral("ClipboardService.TryGetImage: DIB → Bitmap 失败："), [&dib] {
        const ClipboardImageCodec::Decoded decoded = ClipboardImageCodec::DecodeDib(*dib);
        if (!decoded.Error.isEmpty())
            throw std::runtime_error(decoded.Error.toStdString());
        return decoded.Image;
    });
}

QImage ClipboardService::TryGetImageFromClipboardFile()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.TryGetImageFromClipboardFile"));
    for (const QString& name : Win32Clipboard::TryGetFileDropList().value_or(QStringList())) {
        const QFileInfo file(name);
        if (!ImageFileExtensions().contains(u'.' + file.suffix().toLower()) || !file.isFile())
            continue;
        const ClipboardImageCodec::Decoded decoded = ClipboardImageCodec::DecodeFile(file.absoluteFilePath());
        if (decoded.Image.isNull()) {
            AppLogger::Warn(u"ClipboardService.TryGetImageFromClipboardFile: 加载失败 " + name + u"：" + decoded.Error);
            continue;
        }
        QImage image = DetachPixels(decoded.Image);
        AppLogger::Info(u"ClipboardService.TryGetImageFromClipboardFile: 文件贴图 " + name + u"（" +
                        QString::number(image.width()) + u'x' + QString::number(image.height()) + u"）");
        return image;
    }
    return {};
}

std::optional<QString> ClipboardService::TryGetText()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.TryGetText"));
    return Win32Clipboard::TryGetText();
}

std::optional<QString> ClipboardService::TryGetHtml()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ClipboardService.TryGetHtml"));
    return Win32Clipboard::TryGetHtml();
}

QImage ClipboardService::DetachPixels(const QImage& image)
{
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32).copy();
}

bool ClipboardService::HasSemiTransparentPixels(const QImage& bitmap)
{
    if (bitmap.isNull() || !bitmap.hasAlphaChannel())
        return false;
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int stepX = std::max(1, width / 64);
    const int stepY = std::max(1, height / 64);
    for (int y = 0; y < height; y += stepY)
        for (int x = 0; x < width; x += stepX)
            if (IsTransparentAt(bitmap, x, y))
                return true;
    for (int x = 0;; x += stepX) {
        const int column = std::min(x, width - 1);
        if (IsTransparentAt(bitmap, column, 0) || IsTransparentAt(bitmap, column, height - 1))
            return true;
        if (column == width - 1)
            break;
    }
    for (int y = 0;; y += stepY) {
        const int row = std::min(y, height - 1);
        if (IsTransparentAt(bitmap, 0, row) || IsTransparentAt(bitmap, width - 1, row))
            return true;
        if (row == height - 1)
            break;
    }
    return false;
}

bool ClipboardService::LastImageHadAlpha()
{
    return State().LastImageHadAlpha.load();
}

const QStringList& ClipboardService::ImageFileExtensions()
{
    static const QStringList extensions = {u".png"_qs, u".jpg"_qs, u".jpeg"_qs, u".bmp"_qs, u".gif"_qs,
                                           u".ico"_qs, u".tif"_qs, u".tiff"_qs, u".webp"_qs};
    return extensions;
}

} // namespace Ostrane::Core
