#include "controls/StyledButton.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

namespace {

int Whole(double value)
{
    return static_cast<int>(std::lround(value));
}

QPainterPath RoundedBox(const QRectF& box, const Controls::CornerRadius& radius)
{
    QPainterPath path;
    const double r = std::min({radius.TopLeft, box.width() / 2, box.height() / 2});
    path.addRoundedRect(box, r, r);
    return path;
}

} // namespace

StyledButton::StyledButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setSpacing(0);
    m_row->setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledButton::RefreshStyle);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledButton::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledButton::RefreshStyle);
    connect(this, &QObject::objectNameChanged, this, &StyledButton::RefreshStyle);
    RefreshStyle();
}

QStringList StyledButton::States() const
{
    QStringList states;
    if (m_hovered)
        states << QStringLiteral("pointerover");
    if (isDown())
        states << QStringLiteral("pressed");
    if (hasFocus() && m_keyboardFocus)
        states << QStringLiteral("focus-visible");
    return states;
}

void StyledButton::RefreshStyle()
{
    if (!m_row)
        return; // still being built
    const StyleValues values(this, QStringLiteral("Button"), States());
    m_background = values.Brush(QStringLiteral("Background")).value_or(QBrush());
    m_borderBrush = values.Brush(QStringLiteral("BorderBrush")).value_or(QBrush());
    m_borderThickness = values.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF());
    m_cornerRadius = values.Radius(QStringLiteral("CornerRadius")).value_or(Controls::CornerRadius());
    m_margin = values.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
    m_foreground = values.Brush(QStringLiteral("Foreground")).value_or(QBrush(Qt::black));
    const QMarginsF padding = values.Thickness(QStringLiteral("Padding")).value_or(QMarginsF());
    const QMarginsF inset = m_margin + m_borderThickness + padding;
    m_row->setContentsMargins(Whole(inset.left()), Whole(inset.top()), Whole(inset.right()), Whole(inset.bottom()));

    const double marginsX = m_margin.left() + m_margin.right(), marginsY = m_margin.top() + m_margin.bottom();
    if (const auto w = values.Number(QStringLiteral("Width")))
        setFixedWidth(Whole(*w + marginsX));
    else if (const auto minWidth = values.Number(QStringLiteral("MinWidth")))
        setMinimumWidth(Whole(*minWidth + marginsX));
    if (const auto h = values.Number(QStringLiteral("Height")))
        setFixedHeight(Whole(*h + marginsY));
    else if (const auto minHeight = values.Number(QStringLiteral("MinHeight")))
        setMinimumHeight(Whole(*minHeight + marginsY));
    if (const auto focusable = values.Literal(QStringLiteral("Focusable")))
        setFocusPolicy(focusable->toBool() ? Qt::TabFocus : Qt::NoFocus);
    if (const auto cursor = values.Number(QStringLiteral("Cursor")))
        setCursor(static_cast<Qt::CursorShape>(Whole(*cursor)));

    const auto fontSize = values.Number(QStringLiteral("FontSize"));
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setBrush(QPalette::WindowText, m_foreground);
        label->setPalette(palette);
        if (fontSize) {
            QFont font = label->font();
            font.setPixelSize(Whole(*fontSize));
            label->setFont(font);
        }
    }
    update();
}

bool StyledButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (!m_hovered) {
            m_hovered = true;
            RefreshStyle();
        }
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_hovered) {
            m_hovered = false;
            RefreshStyle();
        }
        break;
    case QEvent::FocusOut:
        m_keyboardFocus = false;
        RefreshStyle();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::ParentChange:
        RefreshStyle(); // styles of the new ancestors may apply
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void StyledButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
    RefreshStyle();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

void StyledButton::Render(QPainter& painter) const
{
    const QRectF box = QRectF(rect()).marginsRemoved(m_margin);
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = RoundedBox(box, m_cornerRadius);
    if (m_background.style() != Qt::NoBrush)
        painter.fillPath(outer, m_background);
    const bool bordered = m_borderThickness.left() > 0 || m_borderThickness.top() > 0 ||
                          m_borderThickness.right() > 0 || m_borderThickness.bottom() > 0;
    if (bordered && m_borderBrush.style() != Qt::NoBrush) {
        const QRectF inner = box.marginsRemoved(m_borderThickness);
        const double shrink = std::max(m_borderThickness.left(), m_borderThickness.top());
        Controls::CornerRadius innerRadius(std::max(0.0, m_cornerRadius.TopLeft - shrink));
        QPainterPath ring = outer.subtracted(RoundedBox(inner, innerRadius));
        painter.fillPath(ring, m_borderBrush);
    }
    painter.restore();
}

} // namespace Ostrane::Controls
