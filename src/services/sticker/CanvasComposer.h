#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace Ostrane::Services {

// Merges the pictures of a canvas into one bitmap of exactly the board's
// pixel size: pictures in list order (last on top), parts outside the board
// cut off, uncovered board transparent. Each picture is resampled by
// QImage's smooth scaling (area-averaging when it shrinks) before it is
// drawn, since a painter's smooth transform is bilinear and aliases when
// shrinking; only the part on the board is resampled.
class CanvasComposer
{
public:
    struct Item
    {
        QImage Image;
        QRectF Rect; // board DIP
    };

    // A null image when a bitmap cannot be made (out of memory): then nothing
    // is merged.
    static QImage Merge(const QList<Item>& items, const QSizeF& board, double s);
};

} // namespace Ostrane::Services
