#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {

// One recognised line in pixels of the recognised bitmap.
struct OcrResultBox
{
    // As decoded, untrimmed.
    QString Text;
    // Top-left, top-right, bottom-right, bottom-left, inside the bitmap.
    QList<QPointF> Points;
    // Character boundaries in bitmap x, strictly increasing, characters + 1
    // values; absent for vertical lines and when they could not be located.
    std::optional<QList<float>> CharEdges;
    // The mean probability of the emitted characters.
    float Confidence = 1.0f;
    // Position in the result's lines.
    int Index = 0;
    // Axis-aligned bounds of Points; all zero when they enclose no area.
    QRectF Bounds;
};

} // namespace Ostrane::Core::Capture
