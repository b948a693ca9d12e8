#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace Ostrane::Controls {

// The middle of a cached image that holds one pixel throughout, clear or
// opaque: a card's fill, a shadow cut around its box. Drawn source-over on
// whole pixels, a clear pixel leaves the target as it is and an opaque one
// replaces it, so the middle is skipped or filled and only the rim blends,
// to the same pixels at a fraction of the cost.
struct ImageCore
{
    QRect Rect;
    QRgb Pixel = 0;

    // The widest run of one clear or opaque pixel through the image's
    // middle row, grown up and down while the rows hold it; empty when the
    // middle pixel is translucent.
    static ImageCore Of(const QImage& image);

    // Draws source of image with its top left at at, as drawImage does,
    // where the painter blits exactly (CachedPathFill::BlitsExactly). In
    // slices of a few rows: Qt blends a larger draw through its thread pool
    // and waits for it.
    void Draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source) const;
};

// Draws source of image at at in slices of a few rows, to the same pixels
// as one drawImage.
void DrawImageRows(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source);

} // namespace Ostrane::Controls
