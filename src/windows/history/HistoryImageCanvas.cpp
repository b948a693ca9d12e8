#include "windows/history/HistoryImageCanvas.h"

#include "windows/history/HistoryPalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace Ostrane::Windows {

HistoryImageCanvas::HistoryImageCanvas(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ViewportBorder"));
    setMouseTracking(false);
}

void HistoryImageCanvas::SetImage(QImage image)
{
    m_image = std::move(image);
    m_boxes.clear();
    FitToWindow();
    update();
}

void HistoryImageCanvas::SetBoxes(QList<QRectF> boxes)
{
    m_boxes = std::move(boxes);
    update();
}

void HistoryImageCanvas::SetBoxesVisible(bool visible)
{
    m_boxesVisible = visible;
    update();
}

void HistoryImageCanvas::FitToWindow()
{
    if (m_image.isNull())
        return;
    const QSizeF windowSize = window() ? QSizeF(window()->size()) : QSizeF();
    const std::optional<double> zoom =
        HistoryViewTransform::FitZoom(QSizeF(size()), m_image.size(), m_view.Rotation, windowSize);
    if (!zoom)
        return;
    m_view.Zoom = *zoom;
    m_view.PanOffset = {};
    update();
}

void HistoryImageCanvas::SetActualSize()
{
    if (m_image.isNull())
        return;
    m_view.Zoom = 1.0;
    m_view.PanOffset = {};
    update();
}

void HistoryImageCanvas::RotateBy(int degrees)
{
    m_view.Rotation = HistoryViewTransform::Rotated(m_view.Rotation, degrees);
    FitToWindow();
    update();
}

void HistoryImageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), HistoryPalette::Color(this, QStringLiteral("OztBackgroundBrush")));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_view.Zoom < 1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(Matrix());
    painter.drawImage(QPointF(0, 0), m_image);
    if (!m_boxesVisible || m_boxes.isEmpty())
        return;
    // The boxes scale with the picture; outline and glow stay in screen units.
    const double scale = m_view.Zoom > 0 ? m_view.Zoom : 1.0;
    for (const QRectF& box : m_boxes) {
        QPainterPath path;
        path.addRoundedRect(box, 3.0 / scale, 3.0 / scale);
        for (int ring = 4; ring >= 1; --ring) {
            QColor glow = QColor::fromRgba(0x78FFA500);
            glow.setAlphaF(glow.alphaF() * 0.18 * (5 - ring) / 4.0);
            painter.setPen(QPen(glow, (1.8 + ring * 2.0) / scale));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        painter.setPen(QPen(QColor::fromRgba(0xEBFF8C00), 1.8 / scale));
        painter.setBrush(QColor::fromRgba(0x5AFFD700));
        painter.drawPath(path);
    }
}

void HistoryImageCanvas::resizeEvent(QResizeEvent*)
{
    if (!m_fittedOnce && width() > 0) {
        m_fittedOnce = true;
        FitToWindow();
        return;
    }
    if (m_view.Zoom <= 0 || m_view.Zoom == 1.0)
        FitToWindow();
}

void HistoryImageCanvas::wheelEvent(QWheelEvent* event)
{
    if (m_image.isNull()) {
        event->ignore();
        return;
    }
    const double zoom = HistoryViewTransform::WheelZoom(m_view.Zoom, event->angleDelta().y() > 0);
    if (std::abs(zoom - m_view.Zoom) < 0.001) {
        event->ignore();
        return;
    }
    m_view.Zoom = zoom;
    update();
    event->accept();
}

void HistoryImageCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_panning = true;
    m_lastPan = event->scenePosition();
    event->accept();
}

void HistoryImageCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_panning = false;
    if (std::abs(m_view.Zoom - 1.0) < 0.05)
        FitToWindow();
    else
        SetActualSize();
    event->accept();
}

void HistoryImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF position = event->scenePosition();
    m_view.PanOffset += position - m_lastPan;
    m_lastPan = position;
    update();
    event->accept();
}

void HistoryImageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_panning) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_panning = false;
    event->accept();
}

} // namespace Ostrane::Windows
