#pragma once

#include "core/capture/ocr/OcrLineRecognizer.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace Ostrane::Core::Capture {

// Finds where the lines of text are in a picture with the detection model
// of the recognition engine, without reading them: one rectangle per line,
// widened by Margin picture pixels and divided by scale (picture pixels per
// unit of the caller's coordinates), in reading order. Failures, the time
// limit among them, surface as exceptions of the future.
class OcrTextRegionDetector
{
public:
    using EngineSource = std::function<std::shared_ptr<OcrLineRecognizer>()>;
    // A wait that ends after the span; the time limit races it.
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds TimeLimit{10000};
    static constexpr double Margin = 2.0;
    static inline const QString TimedOutMessage = QStringLiteral("OCR operation timed out");

    virtual ~OcrTextRegionDetector() = default;

    // The token only keeps the work from starting. Started on the UI thread.
    virtual QFuture<QList<QRectF>> DetectTextRegionsAsync(const QImage& bitmap, double scale,
                                                          std::stop_token cancel = {}) = 0;

    // The detector on the engine the source hands out, asked only once the
    // detection model is installed. Without a delay the limit is a real timer.
    static std::shared_ptr<OcrTextRegionDetector> Create(EngineSource engine, Delay delay = {},
                                                         std::chrono::milliseconds limit = TimeLimit);

    // Scales that are not positive numbers count as 1.
    static double EffectiveScale(double scale);
    // A line's box in picture pixels as the caller's rectangle.
    static QRectF ToCallerRect(const QRectF& line, double scale);
    // A copy in straight ARGB with every alpha byte 255 over the stored colours.
    static QImage Opaque(const QImage& bitmap);
};

} // namespace Ostrane::Core::Capture
