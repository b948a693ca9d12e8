#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

namespace Ostrane::Core::TextSticker {

// The bitmap of a text sticker: Format_ARGB32 (straight alpha).
class StickerBitmap
{
public:
    StickerBitmap() = delete;

    // A bitmap of the size filled with the background. QImage gives a null
    // image instead of failing, and a painter then draws nothing: a bitmap
    // that cannot be made raises std::runtime_error, never a blank sticker.
    static QImage Create(double width, double height, const QColor& background);

    // Opens a painter on the bitmap with anti-aliased shapes and text;
    // raises std::runtime_error when it cannot.
    static void BeginPainting(QPainter& painter, QImage& bitmap);

    // A 1-px frame on the outermost pixels, each pixel blended once.
    static void DrawBorder(QPainter& painter, const QSize& size, const QColor& color);
};

} // namespace Ostrane::Core::TextSticker
