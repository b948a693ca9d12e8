#include "controls/ScaledImage.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

ScaledImage::ScaledImage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ScaledImage::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void ScaledImage::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double sx = double(width()) / m_image.width();
    const double sy = double(height()) / m_image.height();
    // The exposed rectangle in image pixels, widened to whole pixels so that
    // the edges sample the same neighbours as a full paint would.
    const QRectF exposed = QRectF(event->rect()).intersected(QRectF(rect()));
    QRectF source(exposed.left() / sx, exposed.top() / sy, exposed.width() / sx, exposed.height() / sy);
    source = QRectF(QPointF(std::floor(source.left()), std::floor(source.top())),
                    QPointF(std::ceil(source.right()), std::ceil(source.bottom())))
                 .intersected(QRectF(m_image.rect()));
    painter.scale(sx, sy);
    painter.drawImage(source, m_image, source);
}

} // namespace Ostrane::Controls
