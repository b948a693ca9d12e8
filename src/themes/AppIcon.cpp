#include "themes/AppIcon.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Ostrane::Themes {

namespace {

QList<QImage> Render(bool dark)
{
    QList<QImage> sizes;
    for (const int side : {16, 18, 22, 24, 32, 36, 48, 64}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tile = dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF5, 0xF5, 0xF5);
        const QColor glyph = dark ? QColor(0xF5, 0xF5, 0xF5) : QColor(0x20, 0x20, 0x20);
        const qreal unit = side / 16.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile);
        painter.drawRoundedRect(QRectF(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit), 3.5 * unit, 3.5 * unit);
        QPen pen(glyph, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath corners;
        corners.moveTo(4 * unit, 7 * unit);
        corners.lineTo(4 * unit, 4 * unit);
        corners.lineTo(7 * unit, 4 * unit);
        corners.moveTo(12 * unit, 9 * unit);
        corners.lineTo(12 * unit, 12 * unit);
        corners.lineTo(9 * unit, 12 * unit);
        painter.drawPath(corners);
        painter.end();
        sizes.append(image);
    }
    return sizes;
}

QList<QImage> Unpremultiplied(const QList<QImage>& sizes)
{
    QList<QImage> converted;
    for (const QImage& size : sizes)
        converted.append(size.convertToFormat(QImage::Format_ARGB32));
    return converted;
}

QIcon IconOf(const QList<QImage>& sizes, Qt::ImageConversionFlags flags)
{
    QIcon icon;
    for (const QImage& size : sizes)
        icon.addPixmap(QPixmap::fromImage(size, flags));
    return icon;
}

} // namespace

QIcon AppIcon::Draw(bool dark)
{
    // Every window and every variant switch asks: each look is drawn once.
    // Images, unlike pixmaps, may outlive the application object.
    static const QList<QImage> light = Render(false);
    static const QList<QImage> darkSizes = Render(true);
    return IconOf(dark ? darkSizes : light, Qt::AutoColor);
}

QIcon AppIcon::ForWindow(bool dark)
{
    // The window system takes each size unpremultiplied, and would convert
    // every size again at each window that shows.
    static const QList<QImage> light = Unpremultiplied(Render(false));
    static const QList<QImage> darkSizes = Unpremultiplied(Render(true));
    return IconOf(dark ? darkSizes : light, Qt::NoFormatConversion);
}

} // namespace Ostrane::Themes
