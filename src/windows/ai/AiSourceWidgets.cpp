#include "windows/ai/AiSourceWidgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace Ostrane::Windows {

AiSourcePressable::AiSourcePressable(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void AiSourcePressable::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit Pressed();
}

AiSourceThumbnail::AiSourceThumbnail(QWidget* parent)
    : AiSourcePressable(parent)
{
    setObjectName(QStringLiteral("SourceThumbnail"));
    setFixedSize(SlotWidth, SlotHeight);
}

void AiSourceThumbnail::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void AiSourceThumbnail::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    // Uniform to fill: the shorter side fits, the longer is cut evenly.
    const QSizeF filled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
    painter.drawImage(target, m_image);
}

} // namespace Ostrane::Windows
