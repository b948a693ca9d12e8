#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {

// One recognised text line, in pixels of the bitmap it was recognised in.
struct OcrLineRegion
{
    QString Text;
    // The four corners of the line's quadrilateral, when known.
    std::optional<QList<QPointF>> Points;
    // The x coordinates of the character boundaries, when known.
    std::optional<QList<float>> CharEdges;
    // Position in reading order, from 0.
    int Index = 0;
    float Confidence = 1.0f;
    // Single-precision left, top, width and height.
    QRectF Bounds;
};

} // namespace Ostrane::Core::Capture
