#pragma once

#include "core/capture/CaptureMetadata.h"

#include <QImage>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {

// The one routine that writes a picture to a file, in the format its
// extension names: JPEG for ".jpg"/".jpeg", BMP for ".bmp", PNG otherwise.
class ImageExportService
{
public:
    enum class Format
    {
        Png,
        Jpeg,
        Bmp
    };

    ImageExportService() = delete;

    // Creates missing folders and replaces the file atomically (an existing
    // file stays intact when writing fails). JPEG and BMP get pictures with
    // alpha flattened onto white; a PNG with metadata gets the
    // "ScreenCapture.Info" text chunk. Throws std::invalid_argument for a null
    // picture ("bitmap") or an empty name ("File name is empty."), and
    // std::runtime_error when the folder or the file cannot be written.
    static void Save(const QImage& bitmap, const QString& fileName,
                     const std::optional<CaptureMetadata>& metadata = std::nullopt);

    static Format GetImageFormat(const QString& fileName);

    // A 24-bit copy composed source-over onto opaque white.
    static QImage FlattenOntoWhite(const QImage& bitmap);
};

} // namespace Ostrane::Core::Capture
