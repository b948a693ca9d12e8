#pragma once

#include "core/capture/OcrLineRegion.h"
#include "core/capture/OcrWordRegion.h"

#include <QFuture>
#include <QImage>
#include <QList>

namespace Ostrane::Core::Capture {

// A text-recognition engine as its callers see it: one line region per
// recognised line, in reading order, worked out off the calling thread.
class OcrLineRecognizer
{
public:
    virtual ~OcrLineRecognizer() = default;

    // Fails with the engine's error; an empty list once disposed.
    virtual QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) = 0;
    // The same recognition, one region per character, lines in reading order.
    QFuture<QList<OcrWordRegion>> ExtractTextRegionsAsync(const QImage& bitmap)
    {
        return ExtractLinesWithBoxesAsync(bitmap).then(
            [](const QList<OcrLineRegion>& lines) { return OcrWordRegion::FromLines(lines); });
    }
    // Releases the engine's models; later runs give empty lists.
    virtual void Dispose() {}
};

} // namespace Ostrane::Core::Capture
