#include "core/capture/ocr/OcrTextRegionDetector.h"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace Ostrane::Core::Capture {

namespace {

class UnavailableTextRegionDetector final : public OcrTextRegionDetector
{
public:
    QFuture<QList<QRectF>> DetectTextRegionsAsync(const QImage& bitmap, double scale) override
    {
        (void)bitmap, (void)scale;
        return QtConcurrent::run([]() -> QList<QRectF> {
            throw std::runtime_error(OcrTextRegionDetector::UnavailableMessage.toStdString());
        });
    }
};

} // namespace

std::shared_ptr<OcrTextRegionDetector> OcrTextRegionDetector::CreateDefault()
{
    return std::make_shared<UnavailableTextRegionDetector>();
}

} // namespace Ostrane::Core::Capture
