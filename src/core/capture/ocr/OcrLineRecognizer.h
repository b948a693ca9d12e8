#pragma once

#include "core/capture/ocr/OcrLineRegion.h"
#include "core/capture/ocr/OcrResultData.h"
#include "core/capture/ocr/OcrWordRegion.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace Ostrane::Core::Capture {

// A text-recognition engine as its callers see it, worked out off the
// calling thread. The bitmap is shared, so the caller may drop it at once.
// No operation fails: errors become empty results.
class OcrLineRecognizer
{
public:
    virtual ~OcrLineRecognizer() = default;

    // One region per recognised line, in reading order; empty on failure or
    // once disposed.
    virtual QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) = 0;
    // Text, lines and the failure text for the user.
    virtual QFuture<OcrResultData> ExtractFullResultAsync(const QImage& bitmap);
    // The Text of ExtractFullResultAsync.
    virtual QFuture<QString> ExtractTextAsync(const QImage& bitmap);
    // One region per character, lines in reading order.
    virtual QFuture<QList<OcrWordRegion>> ExtractTextRegionsAsync(const QImage& bitmap);
    // Where the lines are, without reading them: their bounding boxes in
    // reading order. Unlike the other operations it fails with the engine's
    // error; empty once disposed.
    virtual QFuture<QList<QRectF>> DetectLineBoundsAsync(const QImage& bitmap);
    // Releases the engine's models; later runs give empty results.
    virtual void Dispose() {}
};

} // namespace Ostrane::Core::Capture
