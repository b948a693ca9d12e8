#include "controls/StyledCheckBox.h"

#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

namespace {

const QString TypeKey = QStringLiteral("CheckBox");

int Whole(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

StyledCheckBox::StyledCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, TypeKey);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &StyledCheckBox::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledCheckBox::RefreshStyle);
    connect(this, &QAbstractButton::toggled, this, &StyledCheckBox::RefreshStyle);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledCheckBox::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledCheckBox::RefreshStyle);
    RefreshStyle();
}

QStringList StyledCheckBox::States() const
{
    QStringList states = StyleValues::StatesOf(this);
    if (isDown())
        states << QStringLiteral("pressed");
    if (isChecked())
        states << QStringLiteral("checked");
    return states;
}

void StyledCheckBox::RefreshStyle()
{
    const StyleValues values(this, TypeKey, States());
    const Themes::ControlTemplatePtr look = values.Template();
    const bool templated = look && look->TargetType == TypeKey;
    if (templated != m_templated) {
        m_templated = templated;
        updateGeometry();
    }
    if (!m_templated) {
        update();
        return;
    }
    if (const auto cursor = values.Number(QStringLiteral("Cursor")))
        setCursor(static_cast<Qt::CursorShape>(Whole(*cursor)));
    if (const auto focusable = values.Literal(QStringLiteral("Focusable")); focusable && !focusable->toBool())
        setFocusPolicy(Qt::NoFocus);
    m_minHeight = values.NumberOr(QStringLiteral("MinHeight"), 0);
    m_opacity = values.NumberOr(QStringLiteral("Opacity"), 1);
    m_foreground = values.BrushOr(QStringLiteral("Foreground"), palette().windowText());
    QFont styled = font();
    if (const auto size = values.Number(QStringLiteral("FontSize")))
        styled.setPixelSize(std::max(1, Whole(*size)));
    if (styled != font())
        setFont(styled);

    for (const Themes::TemplatePart& part : look->Parts) {
        const StyleValues partValues(values, part);
        if (part.TypeKey == u"Border") {
            m_boxSize = QSizeF(partValues.NumberOr(QStringLiteral("Width"), 16),
                               partValues.NumberOr(QStringLiteral("Height"), 16));
            m_boxRadius = partValues.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius());
            m_boxThickness = partValues.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF()).left();
            m_boxBackground = partValues.BrushOr(QStringLiteral("Background"), QBrush());
            m_boxBorder = partValues.BrushOr(QStringLiteral("BorderBrush"), QBrush());
        } else if (part.TypeKey == u"Path") {
            const auto markup = partValues.Literal(QStringLiteral("Data"));
            m_mark = markup ? PathMarkup::Parse(markup->toString()).value_or(QPainterPath()) : QPainterPath();
            m_markPen =
                QPen(partValues.BrushOr(QStringLiteral("Stroke"), m_foreground),
                     partValues.NumberOr(QStringLiteral("StrokeThickness"), 1), Qt::SolidLine,
                     static_cast<Qt::PenCapStyle>(
                         Whole(partValues.NumberOr(QStringLiteral("StrokeLineCap"), static_cast<int>(Qt::FlatCap)))),
                     static_cast<Qt::PenJoinStyle>(
                         Whole(partValues.NumberOr(QStringLiteral("StrokeJoin"), static_cast<int>(Qt::MiterJoin)))));
            const auto visible = partValues.Literal(QStringLiteral("IsVisible"));
            m_markVisible = !visible || visible->toBool();
        } else if (part.TypeKey == u"ContentPresenter") {
            m_contentMargin = partValues.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
        }
    }
    updateGeometry();
    update();
}

QRectF StyledCheckBox::BoxRect() const
{
    return {0, (height() - m_boxSize.height()) / 2.0, m_boxSize.width(), m_boxSize.height()};
}

QSize StyledCheckBox::sizeHint() const
{
    if (!m_templated)
        return QCheckBox::sizeHint();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const double width = m_boxSize.width() + m_contentMargin.left() + textSize.width() + m_contentMargin.right();
    const double height = std::max(
        {m_minHeight, m_boxSize.height(), textSize.height() + m_contentMargin.top() + m_contentMargin.bottom()});
    return {Whole(std::ceil(width)), Whole(std::ceil(height))};
}

bool StyledCheckBox::hitButton(const QPoint& position) const
{
    return m_templated ? rect().contains(position) : QCheckBox::hitButton(position);
}

bool StyledCheckBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::EnabledChange:
        RefreshStyle();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    default:
        break;
    }
    return QCheckBox::event(event);
}

void StyledCheckBox::paintEvent(QPaintEvent* event)
{
    if (!m_templated) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);

    const QRectF box = BoxRect();
    const double radius = m_boxRadius.TopLeft;
    QPainterPath outer;
    outer.addRoundedRect(box, radius, radius);
    const QRectF innerBox = box.adjusted(m_boxThickness, m_boxThickness, -m_boxThickness, -m_boxThickness);
    const double innerRadius = std::max(0.0, radius - m_boxThickness);
    QPainterPath inner;
    inner.addRoundedRect(innerBox, innerRadius, innerRadius);
    painter.fillPath(inner, m_boxBackground);
    painter.fillPath(outer.subtracted(inner), m_boxBorder);

    if (m_markVisible && !m_mark.isEmpty()) {
        painter.setPen(m_markPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(m_mark.translated(box.center() - m_mark.boundingRect().center()));
    }

    const QRectF textArea(box.right() + m_contentMargin.left(), m_contentMargin.top(),
                          width() - box.right() - m_contentMargin.left() - m_contentMargin.right(),
                          height() - m_contentMargin.top() - m_contentMargin.bottom());
    painter.setPen(QPen(m_foreground, 1));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace Ostrane::Controls
