#include "controls/StyledPath.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

StyledPath::StyledPath(QPainterPath geometry, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(geometry))
{
    m_data.setFillRule(Qt::OddEvenFill);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledPath::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledPath::RefreshStyle);
    RefreshStyle();
}

void StyledPath::RefreshStyle()
{
    const StyleValues values(this, QStringLiteral("Path"), {});
    m_fill = values.Brush(QStringLiteral("Fill")).value_or(QBrush());
    m_stroke = values.Brush(QStringLiteral("Stroke")).value_or(QBrush());
    m_strokeThickness = values.Number(QStringLiteral("StrokeThickness")).value_or(1.0);
    m_cap = static_cast<Qt::PenCapStyle>(
        values.Number(QStringLiteral("StrokeLineCap")).value_or(static_cast<double>(Qt::FlatCap)));
    m_join = static_cast<Qt::PenJoinStyle>(
        values.Number(QStringLiteral("StrokeJoin")).value_or(static_cast<double>(Qt::MiterJoin)));
    const auto stretch = values.Literal(QStringLiteral("Stretch"));
    m_uniform = stretch && stretch->toString() == QStringLiteral("Uniform");
    const auto w = values.Number(QStringLiteral("Width"));
    const auto h = values.Number(QStringLiteral("Height"));
    const QRectF bounds = m_data.boundingRect();
    setFixedSize(static_cast<int>(std::ceil(w.value_or(bounds.right()))),
                 static_cast<int>(std::ceil(h.value_or(bounds.bottom()))));
    update();
}

bool StyledPath::event(QEvent* event)
{
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName) ||
        event->type() == QEvent::ParentChange)
        RefreshStyle();
    return QWidget::event(event);
}

void StyledPath::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

void StyledPath::Render(QPainter& painter) const
{
    QPainterPath shape = m_data;
    const QRectF bounds = m_data.boundingRect();
    const bool stroked = m_strokeThickness > 0 && m_stroke.style() != Qt::NoBrush && m_stroke.color().alpha() > 0;
    if (m_uniform && bounds.width() > 0 && bounds.height() > 0) {
        // The stroke stays inside the box.
        const double inset = stroked ? m_strokeThickness / 2 : 0;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
        QTransform transform;
        transform.translate(box.center().x(), box.center().y());
        transform.scale(scale, scale);
        transform.translate(-bounds.center().x(), -bounds.center().y());
        shape = transform.map(m_data);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill.style() != Qt::NoBrush)
        painter.fillPath(shape, m_fill);
    if (stroked) {
        QPen pen(m_stroke, m_strokeThickness, Qt::SolidLine, m_cap, m_join);
        pen.setMiterLimit(10);
        painter.strokePath(shape, pen);
    }
    painter.restore();
}

} // namespace Ostrane::Controls
