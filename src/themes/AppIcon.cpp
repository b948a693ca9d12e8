#include "themes/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Ostrane::Themes {

QIcon AppIcon::Draw(bool dark)
{
    QIcon icon;
    for (const int side : {16, 18, 22, 24, 32, 36, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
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
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Ostrane::Themes
