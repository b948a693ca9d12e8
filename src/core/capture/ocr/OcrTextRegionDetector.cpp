#include "core/capture/ocr/OcrTextRegionDetector.h"
#include "core/deps/ComponentNames.h"

#include "base/util/OperationCanceledError.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/deps/DependencyManager.h"
#include "core/translation/TaskFuture.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

namespace Ostrane::Core::Capture {

namespace {

QCoro::Task<void> Sleep(std::chrono::milliseconds span)
{
    co_await QCoro::sleepFor(span);
}

class EngineTextRegionDetector final : public OcrTextRegionDetector
{
public:
    EngineTextRegionDetector(EngineSource engine, Delay delay, std::chrono::milliseconds limit)
        : m_engine(std::move(engine))
        , m_delay(delay ? std::move(delay) : Delay(Sleep))
        , m_limit(limit)
    {}

    QFuture<QList<QRectF>> DetectTextRegionsAsync(const QImage& bitmap, double scale, std::stop_token cancel) override
    {
        return ToFuture(Detect(bitmap, scale, std::move(cancel)));
    }

private:
    QCoro::Task<QList<QRectF>> Detect(QImage bitmap, double scale, std::stop_token cancel)
    {
        if (cancel.stop_requested())
            throw OperationCanceledError();
        if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
            co_return {};
        // Asking for the engine would offer the component's download.
        if (!DependencyManager::FilePath(OcrComponent, PaddleOcrService::DetectionModelFile))
            co_return {};
        const double effective = EffectiveScale(scale);
        QFuture<QImage> preparing = QtConcurrent::run([bitmap] { return Opaque(bitmap); });
        const QImage opaque = co_await preparing;
        bitmap = QImage();

        const std::shared_ptr<OcrLineRecognizer> engine = m_engine();
        QFuture<QList<QRectF>> detecting = engine->DetectLineBoundsAsync(opaque);
        // The limit races the run; a run past it ends in the background.
        QFuture<void> limit = ToFuture(m_delay(m_limit));
        QFuture<std::variant<QFuture<QList<QRectF>>, QFuture<void>>> first =
            QtFuture::whenAny(QFuture<QList<QRectF>>(detecting), limit);
        co_await QFuture<void>(first);
        if (!detecting.isFinished())
            throw std::runtime_error(TimedOutMessage.toStdString());
        QList<QRectF> rects;
        for (const QRectF& line : detecting.result())
            rects.append(ToCallerRect(line, effective));
        co_return rects;
    }

    EngineSource m_engine;
    Delay m_delay;
    std::chrono::milliseconds m_limit;
};

} // namespace

std::shared_ptr<OcrTextRegionDetector> OcrTextRegionDetector::Create(EngineSource engine, Delay delay,
                                                                     std::chrono::milliseconds limit)
{
    return std::make_shared<EngineTextRegionDetector>(std::move(engine), std::move(delay), limit);
}

double OcrTextRegionDetector::EffectiveScale(double scale)
{
    return std::isnan(scale) || scale <= 0 ? 1.0 : scale;
}

QRectF OcrTextRegionDetector::ToCallerRect(const QRectF& line, double scale)
{
    const double s = EffectiveScale(scale);
    const double x = (line.left() - Margin) / s;
    const double y = (line.top() - Margin) / s;
    const double width = (line.right() + Margin) / s - x;
    const double height = (line.bottom() + Margin) / s - y;
    return QRectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

QImage OcrTextRegionDetector::Opaque(const QImage& bitmap)
{
    QImage opaque = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return opaque;
}

} // namespace Ostrane::Core::Capture
