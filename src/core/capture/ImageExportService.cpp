#include "core/capture/ImageExportService.h"

#include "base/util/AtomicFile.h"
#include "core/capture/PngChunkWriter.h"
#include "base/logging/PerformanceTimer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <stdexcept>

namespace Ostrane::Core::Capture {
namespace {

const char* EncoderName(ImageExportService::Format format)
{
    switch (format) {
    case ImageExportService::Format::Jpeg:
        return "jpeg";
    case ImageExportService::Format::Bmp:
        return "bmp";
    case ImageExportService::Format::Png:
        break;
    }
    return "png";
}

// The extension with its dot, as the last part of the file's own name.
QString ExtensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

void EnsureFolderOf(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).path();
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return;
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(QStringLiteral("无法创建文件夹：") + folder).toStdString());
}

} // namespace

void ImageExportService::Save(const QImage& bitmap, const QString& fileName,
                              const std::optional<CaptureMetadata>& metadata)
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("ImageExportService.Save"));
    if (bitmap.isNull())
        throw std::invalid_argument("bitmap");
    if (fileName.trimmed().isEmpty())
        throw std::invalid_argument("File name is empty.");

    EnsureFolderOf(fileName);
    const Format format = GetImageFormat(fileName);
    const bool flatten = format != Format::Png && bitmap.hasAlphaChannel();
    const QImage flattened = flatten ? FlattenOntoWhite(bitmap) : QImage();
    const QImage& output = flatten ? flattened : bitmap;

    // Encoded in memory first, so that every byte reaches the disk through
    // one checked, atomic write.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, EncoderName(format));
        if (!writer.write(output)) {
            const QString message =
                QStringLiteral("图片编码失败：") + fileName + QStringLiteral("（") + writer.errorString() + u'）';
            throw std::runtime_error(message.toStdString());
        }
    }
    AtomicFile::Write(fileName, encoded);

    // A file the chunk cannot be placed in stays a valid PNG without it.
    if (metadata && format == Format::Png)
        PngChunkWriter::WriteTextChunk(fileName, QStringLiteral("ScreenCapture.Info"), metadata->ToTextValue());
}

ImageExportService::Format ImageExportService::GetImageFormat(const QString& fileName)
{
    const QString extension = ExtensionOf(fileName);
    const auto is = [&](QStringView candidate) { return extension.compare(candidate, Qt::CaseInsensitive) == 0; };
    if (is(u".jpg") || is(u".jpeg"))
        return Format::Jpeg;
    if (is(u".bmp"))
        return Format::Bmp;
    return Format::Png;
}

QImage ImageExportService::FlattenOntoWhite(const QImage& bitmap)
{
    QImage flattened(bitmap.size(), QImage::Format_RGB888);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, bitmap);
    painter.end();
    return flattened;
}

} // namespace Ostrane::Core::Capture
