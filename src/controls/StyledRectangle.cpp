#include "controls/StyledRectangle.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/StyleElement.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Ostrane::Controls {

StyledRectangle::StyledRectangle(QWidget* parent)
    : QWidget(parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("Rectangle"));
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledRectangle::RefreshStyle);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            RefreshStyle();
    });
    RefreshStyle();
}

QBrush StyledRectangle::Fill() const
{
    return m_localFill.style() != Qt::NoBrush ? m_localFill : m_fill;
}

void StyledRectangle::SetFill(const QBrush& fill)
{
    m_localFill = fill;
    update();
}

void StyledRectangle::SetStroke(const QBrush& stroke, double thickness, const QList<qreal>& dashes)
{
    m_localStroke = true;
    m_stroke = stroke;
    m_strokeThickness = thickness;
    m_dashes = dashes;
    update();
}

bool StyledRectangle::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        RefreshStyle();
    // Its own classes, or an ancestor's that rules select it through.
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName) ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange)
        RefreshStyle();
    return QWidget::event(event);
}

void StyledRectangle::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledRectangle*>(this)->RefreshStyle();
}

void StyledRectangle::RefreshStyle()
{
    m_recolour.Done();
    const StyleValues style(this, QStringLiteral("Rectangle"), StyleValues::StatesOf(this));
    m_fill = style.BrushOr(QStringLiteral("Fill"), QBrush());
    if (!m_localStroke) {
        m_stroke = style.BrushOr(QStringLiteral("Stroke"), QBrush());
        m_strokeThickness = style.NumberOr(QStringLiteral("StrokeThickness"), 0);
        m_dashes.clear();
        if (const auto dashes = style.Literal(QStringLiteral("StrokeDashArray"))) {
            for (const QVariant& length : dashes->toList())
                m_dashes.append(length.toDouble());
        }
    }
    if (const auto radius = style.Number(QStringLiteral("RadiusX")))
        m_radius = *radius;
    m_margin = style.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
    const auto hit = style.Literal(QStringLiteral("IsHitTestVisible"));
    setAttribute(Qt::WA_TransparentForMouseEvents, hit && !hit->toBool());
    if (const auto width = style.Number(QStringLiteral("Width")))
        setFixedWidth(qRound(*width + m_margin.left() + m_margin.right()));
    if (const auto height = style.Number(QStringLiteral("Height")))
        setFixedHeight(qRound(*height + m_margin.top() + m_margin.bottom()));
    update();
}

void StyledRectangle::paintEvent(QPaintEvent*)
{
    const QRectF box = QRectF(rect()).marginsRemoved(m_margin);
    const QBrush fill = Fill();
    const bool stroked = m_stroke.style() != Qt::NoBrush && m_strokeThickness > 0;
    if (box.isEmpty() || (fill.style() == Qt::NoBrush && !stroked))
        return;
    QPainter painter(this);
    if (m_radius > 0)
        painter.setRenderHint(QPainter::Antialiasing);
    if (fill.style() != Qt::NoBrush) {
        if (m_radius > 0) {
            QPainterPath shape;
            shape.addRoundedRect(box, m_radius, m_radius);
            painter.fillPath(shape, fill);
        } else {
            painter.fillRect(box, fill);
        }
    }
    if (!stroked)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_stroke, m_strokeThickness);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!m_dashes.isEmpty())
        pen.setDashPattern(m_dashes);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke lies inside the shape, as the toolkit's rectangles draw it.
    const double half = m_strokeThickness / 2;
    const QRectF line = box.adjusted(half, half, -half, -half);
    if (m_radius > 0)
        painter.drawRoundedRect(line, std::max(0.0, m_radius - half), std::max(0.0, m_radius - half));
    else
        painter.drawRect(line);
}

void StyledRectangle::SetRadius(double radius)
{
    if (qFuzzyCompare(m_radius + 1, radius + 1))
        return;
    m_radius = radius;
    update();
}

} // namespace Ostrane::Controls
