#include "themes/OwnThreadPaint.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace Ostrane::Themes {

void OwnThreadPaint::Run(QPainter& painter, const QRectF& bounds, const std::function<void()>& paint)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRect rows = toDevice.mapRect(bounds).toAlignedRect();
    const auto whole = [](qreal value) { return value == std::floor(value); };
    if (rows.height() <= RowsPerBand || rows.height() > RowsPerBand * MaxBands ||
        toDevice.type() > QTransform::TxTranslate || !whole(toDevice.dx()) || !whole(toDevice.dy())) {
        paint();
        return;
    }
    const QTransform toLogical = toDevice.inverted();
    for (int top = rows.top(); top <= rows.bottom(); top += RowsPerBand) {
        painter.save();
        painter.setClipRect(toLogical.mapRect(QRect(rows.left(), top, rows.width(), RowsPerBand)), Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace Ostrane::Themes
