#include "controls/PathIcon.h"

#include "controls/ControlStyle.h"
#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QPainter>

#include <stdexcept>

#include <QDynamicPropertyChangeEvent>

namespace Ostrane::Controls {

PathIcon::PathIcon(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &PathIcon::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &PathIcon::RefreshStyle);
    RefreshStyle();
}

void PathIcon::SetData(const QString& markup)
{
    const auto path = PathMarkup::Parse(markup);
    if (!path)
        throw std::invalid_argument("path markup does not parse");
    SetPath(*path);
}

void PathIcon::SetPath(const QPainterPath& path)
{
    m_path = path;
    update();
}

void PathIcon::SetFillResource(const QString& key)
{
    m_fillKey = key;
    RefreshStyle();
}

void PathIcon::SetFill(const QBrush& brush)
{
    m_localFill = brush;
    RefreshStyle();
}

void PathIcon::SetStrokeResource(const QString& key)
{
    m_strokeKey = key;
    RefreshStyle();
}

void PathIcon::SetBoxSize(double width, double height)
{
    m_localBox = QSizeF(width, height);
    RefreshStyle();
}

void PathIcon::SetStretch(Stretch stretch)
{
    m_localStretch = stretch;
    RefreshStyle();
}

QSize PathIcon::sizeHint() const
{
    if (m_box.isValid() && !m_box.isEmpty())
        return QSize(qCeil(m_box.width()), qCeil(m_box.height()));
    const QRectF bounds = m_path.boundingRect();
    return QSize(qCeil(bounds.right() + m_strokeThickness), qCeil(bounds.bottom() + m_strokeThickness));
}

bool PathIcon::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
        RefreshStyle();
    return QWidget::event(event);
}

void PathIcon::RefreshStyle()
{
    const ControlStyle style(this, QStringLiteral("Path"));
    const Themes::ThemeResolver& theme = Themes::ThemeResolver::Instance();
    if (!m_strokeKey.isEmpty())
        m_stroke = theme.ResolveBrush(this, m_strokeKey).value_or(QBrush());
    else
        m_stroke = style.BrushOr(QStringLiteral("Stroke"), QBrush());
    if (m_localFill)
        m_fill = *m_localFill;
    else if (!m_fillKey.isEmpty())
        m_fill = theme.ResolveBrush(this, m_fillKey).value_or(QBrush());
    else
        m_fill = style.BrushOr(QStringLiteral("Fill"), QBrush());
    m_strokeThickness = m_stroke.style() == Qt::NoBrush ? 0 : style.NumberOr(QStringLiteral("StrokeThickness"), 1);
    if (m_localStretch) {
        m_stretch = *m_localStretch;
    } else {
        const auto stretch = style.Literal(QStringLiteral("Stretch"));
        m_stretch = stretch && stretch->toString() == QStringLiteral("Uniform") ? Stretch::Uniform : Stretch::None;
    }
    if (m_localBox) {
        m_box = *m_localBox;
    } else {
        const auto w = style.Number(QStringLiteral("Width"));
        const auto h = style.Number(QStringLiteral("Height"));
        m_box = w && h ? QSizeF(*w, *h) : QSizeF();
    }
    if (m_box.isValid() && !m_box.isEmpty())
        setFixedSize(qCeil(m_box.width()), qCeil(m_box.height()));
    updateGeometry();
    update();
}

QPainterPath PathIcon::DrawnPath() const
{
    if (m_stretch == Stretch::None || m_path.isEmpty())
        return m_path;
    const QRectF bounds = m_path.boundingRect();
    const double inset = m_strokeThickness;
    const double w = width() - inset;
    const double h = height() - inset;
    if (w <= 0 || h <= 0)
        return {};
    // Uniform: the larger side of the drawing fills its side of the box,
    // with half the stroke kept inside every edge; centred both ways.
    double scale = 1;
    if (bounds.width() > 0 && bounds.height() > 0)
        scale = std::min(w / bounds.width(), h / bounds.height());
    else if (bounds.width() > 0)
        scale = w / bounds.width();
    else if (bounds.height() > 0)
        scale = h / bounds.height();
    QTransform transform;
    transform.translate(width() / 2.0, height() / 2.0);
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(m_path);
}

void PathIcon::paintEvent(QPaintEvent*)
{
    const QPainterPath path = DrawnPath();
    if (path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill.style() != Qt::NoBrush)
        painter.fillPath(path, m_fill);
    if (m_strokeThickness > 0 && m_stroke.style() != Qt::NoBrush) {
        QPen pen(m_stroke, m_strokeThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

} // namespace Ostrane::Controls
