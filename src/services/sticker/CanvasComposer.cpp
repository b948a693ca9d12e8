#include "services/sticker/CanvasComposer.h"

#include "services/sticker/CanvasLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

namespace {

// The source pixels that cover the visible part of dest, with a margin wide
// enough that the resampled edge pixels still see their neighbours.
QRect SourceCovering(const QRectF& dest, const QRectF& visible, const QSize& bitmap)
{
    const double sx = bitmap.width() / dest.width();
    const double sy = bitmap.height() / dest.height();
    const int marginX = int(std::ceil(sx)) + 1;
    const int marginY = int(std::ceil(sy)) + 1;
    const int left = std::max(0, int(std::floor((visible.left() - dest.left()) * sx)) - marginX);
    const int top = std::max(0, int(std::floor((visible.top() - dest.top()) * sy)) - marginY);
    const int right = std::min(bitmap.width(), int(std::ceil((visible.right() - dest.left()) * sx)) + marginX);
    const int bottom = std::min(bitmap.height(), int(std::ceil((visible.bottom() - dest.top()) * sy)) + marginY);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QImage CanvasComposer::Merge(const QList<Item>& items, const QSizeF& board, double s)
{
    const QSize size = CanvasLayout::MergeSize(board, s);
    QImage merged(size, QImage::Format_ARGB32_Premultiplied);
    if (merged.isNull())
        return {};
    merged.fill(Qt::transparent);

    QPainter painter(&merged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(0, 0, size.width(), size.height());
    for (const Item& item : items) {
        if (item.Image.isNull() || item.Rect.width() <= 0 || item.Rect.height() <= 0)
            continue;
        const QRectF dest(float(item.Rect.x() * s), float(item.Rect.y() * s), float(item.Rect.width() * s),
                          float(item.Rect.height() * s));
        const QRectF visible = dest.intersected(bounds);
        if (visible.isEmpty())
            continue;

        const QRect source = SourceCovering(dest, visible, item.Image.size());
        if (source.isEmpty())
            continue;
        const double kx = dest.width() / item.Image.width();
        const double ky = dest.height() / item.Image.height();
        const QRectF target(dest.left() + source.left() * kx, dest.top() + source.top() * ky, source.width() * kx,
                            source.height() * ky);
        const QSize scaledSize(std::max(1, int(std::lround(target.width()))),
                               std::max(1, int(std::lround(target.height()))));
        const QImage part = source == item.Image.rect() ? item.Image : item.Image.copy(source);
        const QImage scaled = part.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull())
            return {};
        painter.drawImage(target, scaled);
    }
    painter.end();
    return merged;
}

} // namespace Ostrane::Services
