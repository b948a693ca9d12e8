#include "core/textsticker/StickerBitmap.h"

#include <QPainter>
#include <QString>

#include <limits>
#include <stdexcept>

namespace Ostrane::Core::TextSticker {

QImage StickerBitmap::Create(double width, double height, const QColor& background)
{
    constexpr double Largest = std::numeric_limits<int>::max();
    const bool representable = width >= 1 && height >= 1 && width <= Largest && height <= Largest;
    QImage bitmap;
    if (representable)
        bitmap = QImage(int(width), int(height), QImage::Format_ARGB32);
    if (bitmap.isNull()) {
        throw std::runtime_error(QStringLiteral("TextSticker: cannot create a %1 x %2 bitmap")
                                     .arg(width, 0, 'f', 0)
                                     .arg(height, 0, 'f', 0)
                                     .toStdString());
    }
    bitmap.fill(background);
    return bitmap;
}

void StickerBitmap::BeginPainting(QPainter& painter, QImage& bitmap)
{
    if (!painter.begin(&bitmap))
        throw std::runtime_error("TextSticker: cannot draw into the bitmap");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

void StickerBitmap::DrawBorder(QPainter& painter, const QSize& size, const QColor& color)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(QRect(0, 0, w, 1), color);
    if (h > 1)
        painter.fillRect(QRect(0, h - 1, w, 1), color);
    if (h > 2) {
        painter.fillRect(QRect(0, 1, 1, h - 2), color);
        if (w > 1)
            painter.fillRect(QRect(w - 1, 1, 1, h - 2), color);
    }
}

} // namespace Ostrane::Core::TextSticker
