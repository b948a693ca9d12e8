#include "core/capture/annotations/BitmapPixels.h"

#include <QPainter>

#include <cstring>

namespace Ostrane::Core::Capture::Annotations {

bool BitmapPixels::IsDirect(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

QRgb BitmapPixels::ToPremultiplied(QRgb pixel, QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return pixel | 0xFF000000u;
    case QImage::Format_ARGB32:
        return qPremultiply(pixel);
    default:
        return pixel;
    }
}

QRgb BitmapPixels::FromPremultiplied(QRgb premultiplied, QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return premultiplied | 0xFF000000u;
    case QImage::Format_ARGB32:
        return qUnpremultiply(premultiplied);
    default:
        return premultiplied;
    }
}

QImage BitmapPixels::CopyStraight(const QImage& bitmap, const QRect& area)
{
    return bitmap.copy(area).convertToFormat(QImage::Format_ARGB32);
}

void BitmapPixels::WriteStraight(QImage& bitmap, const QPoint& target, const QImage& source, const QRect& sourceRect)
{
    const QRect from = sourceRect.intersected(source.rect());
    const QRect to = QRect(target, from.size()).intersected(bitmap.rect());
    if (to.isEmpty())
        return;
    const QPoint shift = from.topLeft() - target;
    const QImage::Format format = bitmap.format();
    if (!IsDirect(format) || source.format() != QImage::Format_ARGB32) {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(to.topLeft(), source, to.translated(shift));
        return;
    }
    for (int y = to.top(); y <= to.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(bitmap.scanLine(y)) + to.left();
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y + shift.y())) + to.left() + shift.x();
        switch (format) {
        case QImage::Format_ARGB32:
            std::memcpy(out, in, static_cast<size_t>(to.width()) * sizeof(QRgb));
            break;
        case QImage::Format_RGB32:
            for (int x = 0; x < to.width(); ++x)
                out[x] = in[x] | 0xFF000000u;
            break;
        default:
            for (int x = 0; x < to.width(); ++x)
                out[x] = qPremultiply(in[x]);
            break;
        }
    }
}

} // namespace Ostrane::Core::Capture::Annotations
