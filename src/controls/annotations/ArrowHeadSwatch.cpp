#include "controls/annotations/ArrowHeadSwatch.h"

#include "controls/annotations/AnnotationLayer.h"
#include "themes/ThemeResolver.h"

#include <QPainter>

#include <limits>

namespace Ostrane::Controls {

using Core::Capture::Annotations::ArrowAnnotationStyle;

ArrowHeadSwatch::ArrowHeadSwatch(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &ArrowHeadSwatch::Invalidate);
}

void ArrowHeadSwatch::SetHeadStyle(ArrowAnnotationStyle style)
{
    if (style == m_headStyle)
        return;
    m_headStyle = style;
    Invalidate();
}

void ArrowHeadSwatch::SetDesignedBody(bool on)
{
    if (on == m_designedBody)
        return;
    m_designedBody = on;
    Invalidate();
}

void ArrowHeadSwatch::SetDoubleHead(bool on)
{
    if (on == m_doubleHead)
        return;
    m_doubleHead = on;
    Invalidate();
}

void ArrowHeadSwatch::SetIsCurrent(bool on)
{
    if (on == m_isCurrent)
        return;
    m_isCurrent = on;
    Invalidate();
}

void ArrowHeadSwatch::Invalidate()
{
    ++m_repaintRequests;
    update();
}

void ArrowHeadSwatch::Render(QPainter& painter) const
{
    const double w = width();
    const double h = height();
    const double length = w - 6;
    if (h < 6 || length < 8)
        return;
    const double headHeight = 0.62 * h;
    const bool designed =
        m_designedBody && (m_headStyle == ArrowAnnotationStyle::Designed || m_headStyle == ArrowAnnotationStyle::Sharp);
    double scale = 1;
    double thickness = std::max(3.0, headHeight / 3.5);
    if (designed) {
        scale = headHeight / 50;
        thickness = 3 / scale;
    }
    const double y = h / 2;
    const QPointF start(3, y);
    const QPointF end(length + 3, y);
    const QPointF bend(length / 2 + 3, y);
    const QString key = m_isCurrent ? QStringLiteral("OztAccentBrush") : QStringLiteral("OztIconBrush");
    const QColor color = Themes::ThemeResolver::Instance().BrushColorOr(this, key, Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing);
    AnnotationLayer::DrawArrowGeometry(painter, color, start, end, bend, thickness, m_headStyle, scale,
                                       std::numeric_limits<double>::max(), m_designedBody, m_doubleHead);
}

void ArrowHeadSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

} // namespace Ostrane::Controls
