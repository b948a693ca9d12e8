#include "windows/sticker/StickerWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace Ostrane::Windows {

StickerWindow::StickerWindow(const QImage& image)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_image(image)
{
    setObjectName(QStringLiteral("stickerWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    resize((QSizeF(m_image.size()) / ratio).toSize().expandedTo(QSize(1, 1)));
}

void StickerWindow::SetStickerScreenPosition(const QPoint& screenPixel)
{
    // Window positions are in device-independent units of the screen the
    // point lies on.
    const QScreen* screen = QGuiApplication::screenAt(screenPixel);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    move(origin + (QPointF(screenPixel - origin) / ratio).toPoint());
}

void StickerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
}

void StickerWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void StickerWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void StickerWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    close();
}

void StickerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void StickerWindow::HideColorPickersForCapture()
{
    // Stickers have no colour picker of their own yet: nothing is open.
}

} // namespace Ostrane::Windows
