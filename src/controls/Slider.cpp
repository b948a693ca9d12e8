#include "controls/Slider.h"

#include "base/util/Numeric.h"
#include "controls/SliderTrackTapBehavior.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Ostrane::Controls {

Slider::Slider(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            RefreshStyle();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &Slider::RefreshStyle);
    RefreshStyle();
}

void Slider::SetMinimum(double minimum)
{
    SetRange(minimum, std::max(minimum, m_maximum));
}

void Slider::SetMaximum(double maximum)
{
    SetRange(std::min(m_minimum, maximum), maximum);
}

void Slider::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    SetValue(m_value);
    update();
}

void Slider::SetValue(double value)
{
    const double clamped = std::clamp(value, m_minimum, m_maximum);
    if (clamped == m_value)
        return;
    m_value = clamped;
    update();
    emit ValueChanged(m_value);
}

bool Slider::IsPointerHeld() const
{
    return m_thumbDragging || SliderTrackTapBehavior::IsDragging(this);
}

QMetaObject::Connection Slider::OnValueChanged(QObject* context, std::function<void(double)> handler)
{
    return connect(this, &Slider::ValueChanged, context, std::move(handler));
}

void Slider::SetOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    RefreshStyle();
}

void Slider::SetBorderBrush(const QBrush& brush)
{
    m_localBorderBrush = brush;
    RefreshStyle();
}

void Slider::SetThumbLength(double length)
{
    m_thumbLength = std::max(0.0, length);
    m_thumbLengthSet = true;
    update();
}

double Slider::Snap(double value) const
{
    if (!m_snapToTicks || m_tickFrequency <= 0)
        return value;
    const double snapped = m_minimum + m_tickFrequency * Core::RoundHalfEven((value - m_minimum) / m_tickFrequency);
    return std::clamp(snapped, m_minimum, m_maximum);
}

double Slider::TrackLength() const
{
    return m_orientation == Qt::Vertical ? height() : width();
}

QRectF Slider::ThumbRect() const
{
    const double length = TrackLength();
    const double span = m_maximum - m_minimum;
    const double f = span > 0 ? (m_value - m_minimum) / span : 0;
    const double start = (length - m_thumbLength) * f;
    if (m_orientation == Qt::Vertical)
        return QRectF((width() - m_thumbLength) / 2, start, m_thumbLength, m_thumbLength);
    return QRectF(start, (height() - m_thumbLength) / 2, m_thumbLength, m_thumbLength);
}

double Slider::ValueAtPosition(double position) const
{
    const double free = TrackLength() - m_thumbLength;
    if (free <= 0)
        return m_value;
    const double f = std::clamp((position - m_thumbLength * 0.5) / free, 0.0, 1.0);
    return m_minimum + (m_maximum - m_minimum) * f;
}

QSize Slider::sizeHint() const
{
    return m_orientation == Qt::Vertical ? QSize(28, 76) : QSize(76, 28);
}

double Slider::Along(QPointF point) const
{
    return m_orientation == Qt::Vertical ? point.y() : point.x();
}

bool Slider::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        RefreshStyle();
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
        RefreshStyle();
    return QWidget::event(event);
}

void Slider::RefreshStyle()
{
    m_recolour.Done();
    StyleValues style(this, QStringLiteral("Slider"));
    if (m_localBorderBrush)
        style.SetLocal(QStringLiteral("BorderBrush"), Themes::StyleValue::Of(*m_localBorderBrush));
    m_rail = style.BrushOr(QStringLiteral("BorderBrush"), Themes::ThemeResolver::Instance()
                                                              .ResolveBrush(this, QStringLiteral("OztBorderBrush"))
                                                              .value_or(QBrush(Qt::gray)));
    if (const auto h = style.Number(QStringLiteral("Height")))
        setFixedHeight(qRound(*h));
    const auto tap = style.Literal(QStringLiteral("SliderTrackTapBehavior.MoveToPoint"));
    if (tap && tap->toBool())
        SliderTrackTapBehavior::SetMoveToPoint(this, true);
    m_thumbFill = Themes::ThemeResolver::Instance()
                      .ResolveBrush(this, QStringLiteral("OztAccentBrush"))
                      .value_or(QBrush(QColor::fromRgba(0xFF797EFE)));
    if (const Themes::ControlTemplatePtr look = style.Template(); look && look->Parts.size() >= 2) {
        const StyleValues rail(style, look->Parts.at(0));
        const StyleValues thumb(style, look->Parts.at(1));
        m_rail = rail.BrushOr(QStringLiteral("Background"), m_rail);
        m_railThickness = rail.NumberOr(QStringLiteral("Height"), m_railThickness);
        m_railRadius = rail.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius(m_railRadius)).TopLeft;
        m_thumbFill = thumb.BrushOr(QStringLiteral("Fill"), m_thumbFill);
        m_dotFill = thumb.BrushOr(QStringLiteral("DotFill"), m_dotFill);
        m_dotInset = thumb.NumberOr(QStringLiteral("DotMargin"), m_dotInset);
        if (!m_thumbLengthSet)
            m_thumbLength = thumb.NumberOr(QStringLiteral("Width"), m_thumbLength);
    }
    update();
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rail stays a horizontal bar across the middle.
    const QRectF rail(0, (height() - m_railThickness) / 2.0, width(), m_railThickness);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_rail);
    painter.drawRoundedRect(rail, m_railRadius, m_railRadius);
    const QRectF thumb = ThumbRect();
    painter.setBrush(m_thumbFill);
    painter.drawEllipse(thumb);
    painter.setBrush(m_dotFill);
    painter.drawEllipse(thumb.adjusted(m_dotInset, m_dotInset, -m_dotInset, -m_dotInset));
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ThumbRect().contains(event->position())) {
        m_thumbDragging = true;
        NotePress();
        m_dragOffset = Along(event->position()) - Along(ThumbRect().center());
        event->accept();
        return;
    }
    event->ignore();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_thumbDragging) {
        event->ignore();
        return;
    }
    SetValue(Snap(ValueAtPosition(Along(event->position()) - m_dragOffset)));
    event->accept();
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_thumbDragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_thumbDragging = false;
    event->accept();
}

void Slider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace Ostrane::Controls
