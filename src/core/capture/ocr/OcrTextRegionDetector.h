#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace Ostrane::Core::Capture {

// Finds the lines of text in a picture, off the calling thread: one
// rectangle per line in picture pixels divided by scale. Failures surface as
// exceptions of the future.
class OcrTextRegionDetector
{
public:
    virtual ~OcrTextRegionDetector() = default;

    virtual QFuture<QList<QRectF>> DetectTextRegionsAsync(const QImage& bitmap, double scale) = 0;

    // The detector of this build: the text-detection model of the
    // recognition engine is not part of it, so every request fails with
    // UnavailableMessage.
    static std::shared_ptr<OcrTextRegionDetector> CreateDefault();
    static inline const QString UnavailableMessage = QStringLiteral("文字区域检测模型不可用，无法自动识别文字区域");
};

} // namespace Ostrane::Core::Capture
