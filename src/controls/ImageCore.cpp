#include "controls/ImageCore.h"

#include <QPainter>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

// Qt blends an image through its thread pool and waits for it once the
// spans it blends come to 96 or more: a first paint on a busy machine waits
// for threads to wake. A clip gives a span for each of its rectangles in a
// row, and a painter clipped around children or to a cut window has two or
// more: slices of 32 rows blend on the painting thread with up to two a
// row, to the same pixels.
constexpr int SliceRows = 32;

bool Uniform(QRgb pixel)
{
    return pixel == 0 || qAlpha(pixel) == 255;
}

bool RowHolds(const QImage& image, int y, int left, int right, QRgb pixel)
{
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return std::all_of(line + left, line + right + 1, [pixel](QRgb p) { return p == pixel; });
}

} // namespace

void DrawImageRows(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source)
{
    for (int top = source.top(); top <= source.bottom(); top += SliceRows) {
        const QRect slice(source.left(), top, source.width(), std::min(SliceRows, source.bottom() + 1 - top));
        painter.drawImage(at + QPoint(0, top - source.top()), image, slice);
    }
}

ImageCore ImageCore::Of(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.width() < 3 || image.height() < 3)
        return {};
    const int middleRow = image.height() / 2;
    const int middleColumn = image.width() / 2;
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(middleRow));
    const QRgb pixel = line[middleColumn];
    if (!Uniform(pixel))
        return {};
    int left = middleColumn, right = middleColumn;
    while (left > 0 && line[left - 1] == pixel)
        --left;
    while (right + 1 < image.width() && line[right + 1] == pixel)
        ++right;
    int top = middleRow, bottom = middleRow;
    while (top > 0 && RowHolds(image, top - 1, left, right, pixel))
        --top;
    while (bottom + 1 < image.height() && RowHolds(image, bottom + 1, left, right, pixel))
        ++bottom;
    return {QRect(QPoint(left, top), QPoint(right, bottom)), pixel};
}

void ImageCore::Draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source) const
{
    const QRect core = Rect & source;
    if (core.isEmpty()) {
        DrawImageRows(painter, at, image, source);
        return;
    }
    const auto part = [&](const QRect& piece) {
        if (!piece.isEmpty())
            DrawImageRows(painter, at + piece.topLeft() - source.topLeft(), image, piece);
    };
    // Above and below the core across the whole width, beside it within its rows.
    part(QRect(QPoint(source.left(), source.top()), QPoint(source.right(), core.top() - 1)));
    part(QRect(QPoint(source.left(), core.top()), QPoint(core.left() - 1, core.bottom())));
    part(QRect(QPoint(core.right() + 1, core.top()), QPoint(source.right(), core.bottom())));
    part(QRect(QPoint(source.left(), core.bottom() + 1), QPoint(source.right(), source.bottom())));
    if (Pixel == 0)
        return;
    const QColor color = QColor::fromRgba(Pixel);
    const QRect target = core.translated(at - source.topLeft());
    for (int top = target.top(); top <= target.bottom(); top += SliceRows)
        painter.fillRect(QRect(target.left(), top, target.width(), std::min(SliceRows, target.bottom() + 1 - top)),
                         color);
}

} // namespace Ostrane::Controls
