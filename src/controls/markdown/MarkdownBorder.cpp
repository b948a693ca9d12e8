#include "controls/markdown/MarkdownBorder.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace Ostrane::Controls {

namespace {

QPainterPath RoundedPath(const QRectF& rect, const CornerRadius& radius)
{
    const auto fit = [&](double r) { return std::clamp(r, 0.0, std::min(rect.width(), rect.height()) / 2); };
    const double tl = fit(radius.TopLeft);
    const double tr = fit(radius.TopRight);
    const double br = fit(radius.BottomRight);
    const double bl = fit(radius.BottomLeft);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

MarkdownBorder::MarkdownBorder(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MarkdownBorder::SetBackground(const QBrush& brush)
{
    m_background = brush;
    update();
}

void MarkdownBorder::SetBorderBrush(const QBrush& brush)
{
    m_borderBrush = brush;
    update();
}

void MarkdownBorder::SetBorderThickness(const QMarginsF& thickness)
{
    m_thickness = thickness;
    UpdateInsets();
}

void MarkdownBorder::SetCornerRadius(const Controls::CornerRadius& radius)
{
    m_radius = radius;
    update();
}

void MarkdownBorder::SetPadding(const QMarginsF& padding)
{
    m_padding = padding;
    UpdateInsets();
}

void MarkdownBorder::SetViewScale(double scale)
{
    const double viewScale = scale > 0 ? scale : 1.0;
    if (viewScale == m_viewScale)
        return;
    m_viewScale = viewScale;
    UpdateInsets();
    UpdateMask();
}

Controls::CornerRadius MarkdownBorder::ScaledRadius() const
{
    const double s = m_viewScale;
    return Controls::CornerRadius(m_radius.TopLeft * s, m_radius.TopRight * s, m_radius.BottomRight * s,
                                  m_radius.BottomLeft * s);
}

void MarkdownBorder::UpdateInsets()
{
    const QMarginsF inset = (m_thickness + m_padding) * m_viewScale;
    m_layout->setContentsMargins(int(std::lround(inset.left())), int(std::lround(inset.top())),
                                 int(std::lround(inset.right())), int(std::lround(inset.bottom())));
    update();
}

void MarkdownBorder::SetChild(QWidget* child)
{
    delete TakeChild();
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

QWidget* MarkdownBorder::TakeChild()
{
    QWidget* child = m_child;
    if (child) {
        m_layout->removeWidget(child);
        child->setParent(nullptr);
    }
    m_child = nullptr;
    return child;
}

void MarkdownBorder::SetMargin(QWidget* block, const QMarginsF& margin)
{
    block->setProperty(MarginProperty, QVariant::fromValue(margin));
}

QMarginsF MarkdownBorder::MarginOf(const QWidget* block)
{
    return block ? block->property(MarginProperty).value<QMarginsF>() : QMarginsF();
}

void MarkdownBorder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateMask();
}

void MarkdownBorder::UpdateMask()
{
    const bool rounded =
        m_radius.TopLeft > 0 || m_radius.TopRight > 0 || m_radius.BottomRight > 0 || m_radius.BottomLeft > 0;
    if (rounded)
        setMask(QRegion(RoundedPath(QRectF(rect()), ScaledRadius()).toFillPolygon().toPolygon()));
    else
        clearMask();
}

void MarkdownBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    const QPainterPath outline = RoundedPath(outer, ScaledRadius());
    painter.fillPath(outline, m_background);
    if (m_borderBrush.style() == Qt::NoBrush || m_thickness.isNull())
        return;
    const QRectF inner = outer.marginsRemoved(m_thickness * m_viewScale);
    QPainterPath hole;
    if (inner.isValid())
        hole.addRect(inner);
    painter.fillPath(outline.subtracted(hole), m_borderBrush);
}

} // namespace Ostrane::Controls
