#include "windows/colorpicker/ColorPickerPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace Ostrane::Windows {

ColorPickerPanel::ColorPickerPanel(double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
{}

void ColorPickerPanel::SetBackground(const QBrush& brush)
{
    m_background = brush;
    update();
}

void ColorPickerPanel::SetOverlays(QList<QBrush> overlays)
{
    m_overlays = std::move(overlays);
    update();
}

QLinearGradient ColorPickerPanel::Gradient(double x1, double y1, double x2, double y2,
                                           const QList<QPair<double, QColor>>& stops)
{
    QLinearGradient gradient(x1, y1, x2, y2);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    for (const auto& [offset, color] : stops)
        gradient.setColorAt(offset, color);
    return gradient;
}

void ColorPickerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (m_background.style() != Qt::NoBrush)
        painter.fillPath(outline, m_background);
    for (const QBrush& overlay : m_overlays)
        painter.fillPath(outline, overlay);
}

} // namespace Ostrane::Windows
