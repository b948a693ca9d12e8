#include "core/capture/ocr/OcrLineRecognizer.h"

#include "core/capture/ocr/OcrNaturalFlow.h"

namespace Ostrane::Core::Capture {

QFuture<OcrResultData> OcrLineRecognizer::ExtractFullResultAsync(const QImage& bitmap)
{
    return ExtractLinesWithBoxesAsync(bitmap).then([](const QList<OcrLineRegion>& lines) {
        OcrResultData result;
        for (const OcrLineRegion& line : lines)
            result.Lines.append(OcrResultBox{line.Text, line.Points.value_or(QList<QPointF>()), line.CharEdges,
                                             line.Confidence, line.Index, line.Bounds});
        result.Text = OcrNaturalFlow::FormatNaturalText(result.Lines);
        return result;
    });
}

QFuture<QString> OcrLineRecognizer::ExtractTextAsync(const QImage& bitmap)
{
    return ExtractFullResultAsync(bitmap).then([](const OcrResultData& result) { return result.Text; });
}

QFuture<QList<OcrWordRegion>> OcrLineRecognizer::ExtractTextRegionsAsync(const QImage& bitmap)
{
    return ExtractLinesWithBoxesAsync(bitmap).then(
        [](const QList<OcrLineRegion>& lines) { return OcrWordRegion::FromLines(lines); });
}

QFuture<QList<QRectF>> OcrLineRecognizer::DetectLineBoundsAsync(const QImage& bitmap)
{
    return ExtractLinesWithBoxesAsync(bitmap).then([](const QList<OcrLineRegion>& lines) {
        QList<QRectF> bounds;
        for (const OcrLineRegion& line : lines)
            bounds.append(line.Bounds);
        return bounds;
    });
}

} // namespace Ostrane::Core::Capture
