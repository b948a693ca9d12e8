#include "windows/capture/FrozenScreenImage.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace Ostrane::Windows {

FrozenScreenImage::FrozenScreenImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrozenScreenImage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrozenScreenImage::SetSource(QImage source)
{
    m_source = std::move(source);
    update();
}

void FrozenScreenImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Undo the device scale: with an identity transform the raster engine
    // copies rows instead of resampling, and every screen pixel stays itself.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // Rectangle by rectangle: a thin ring repaints a thin ring, where its
    // bounding box would copy the whole screen.
    for (const QRect& dirty : event->region()) {
        const QRect device(QPoint(static_cast<int>(std::floor(dirty.left() * ratio)),
                                  static_cast<int>(std::floor(dirty.top() * ratio))),
                           QPoint(static_cast<int>(std::ceil((dirty.right() + 1) * ratio)) - 1,
                                  static_cast<int>(std::ceil((dirty.bottom() + 1) * ratio)) - 1));
        const QRect covered = device & m_source.rect();
        if (!covered.isEmpty())
            painter.drawImage(covered.topLeft(), m_source, covered);
        const QRegion uncovered = QRegion(device) - QRegion(covered);
        for (const QRect& rect : uncovered)
            painter.fillRect(rect, Qt::black);
    }
    if (m_painted)
        m_painted();
}

} // namespace Ostrane::Windows
