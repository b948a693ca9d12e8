#include "controls/StyledButton.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/TextBlock.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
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

bool HasArea(const QMarginsF& thickness)
{
    return thickness.left() > 0 || thickness.top() > 0 || thickness.right() > 0 || thickness.bottom() > 0;
}

bool Visible(const QBrush& brush)
{
    return brush.style() != Qt::NoBrush && brush.color().alpha() > 0;
}

} // namespace

StyledButton::StyledButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setSpacing(0);
    m_row->setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledButton::RefreshStyle);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledButton::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledButton::RefreshStyle);
    connect(this, &QObject::objectNameChanged, this, &StyledButton::RefreshStyle);
    RefreshStyle();
}

void StyledButton::SetContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content != nullptr) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(content, 0, Qt::AlignCenter);
        content->show();
    }
    RefreshStyle();
    updateGeometry();
}

void StyledButton::SetMinWidth(int width)
{
    m_minWidth = width;
    RefreshStyle();
}

QSize StyledButton::sizeHint() const
{
    QSize size = m_row->sizeHint();
    size.setWidth(std::max(size.width(), m_minWidth));
    return size;
}

QStringList StyledButton::States() const
{
    QStringList states;
    if (m_hovered)
        states << QStringLiteral("pointerover");
    if (isDown())
        states << QStringLiteral("pressed");
    if (!isEnabled())
        states << QStringLiteral("disabled");
    if (hasFocus() && m_keyboardFocus)
        states << QStringLiteral("focus-visible");
    return states;
}

void StyledButton::RefreshStyle()
{
    if (!m_row)
        return; // still being built
    const StyleValues values(this, QStringLiteral("Button"), States());
    m_background = values.BrushOr(QStringLiteral("Background"), QBrush());
    m_borderBrush = values.BrushOr(QStringLiteral("BorderBrush"), QBrush());
    m_borderThickness = values.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF());
    m_cornerRadius = values.Radius(QStringLiteral("CornerRadius")).value_or(Controls::CornerRadius());
    m_margin = values.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
    const QMarginsF padding = values.Thickness(QStringLiteral("Padding")).value_or(QMarginsF());
    const QMarginsF inset = m_margin + m_borderThickness + padding;
    m_row->setContentsMargins(Whole(inset.left()), Whole(inset.top()), Whole(inset.right()), Whole(inset.bottom()));
    ApplySize(values);
    if (const auto focusable = values.Literal(QStringLiteral("Focusable")))
        setFocusPolicy(focusable->toBool() ? Qt::TabFocus : Qt::NoFocus);
    if (const auto cursor = values.Number(QStringLiteral("Cursor")))
        setCursor(static_cast<Qt::CursorShape>(Whole(*cursor)));
    ApplyForeground(values);
    ApplyOpacity(values);
    update();
}

void StyledButton::ApplySize(const StyleValues& values)
{
    const double marginsX = m_margin.left() + m_margin.right(), marginsY = m_margin.top() + m_margin.bottom();
    if (const auto w = values.Number(QStringLiteral("Width"))) {
        setFixedWidth(Whole(*w + marginsX));
    } else {
        const double minWidth = std::max(values.NumberOr(QStringLiteral("MinWidth"), 0), double(m_minWidth));
        setMinimumWidth(minWidth > 0 ? Whole(minWidth + marginsX) : 0);
    }
    if (const auto h = values.Number(QStringLiteral("Height")))
        setFixedHeight(Whole(*h + marginsY));
    else if (const auto minHeight = values.Number(QStringLiteral("MinHeight")))
        setMinimumHeight(Whole(*minHeight + marginsY));
}

void StyledButton::ApplyForeground(const StyleValues& values)
{
    const auto styled = values.Brush(QStringLiteral("Foreground"));
    m_foreground = styled.value_or(QBrush(Qt::black));
    if (styled && palette().color(QPalette::ButtonText) != styled->color()) {
        QPalette own = palette();
        own.setColor(QPalette::ButtonText, styled->color());
        setPalette(own);
    }
    // Text blocks take their own styles; plain labels inherit the button's.
    const auto fontSize = values.Number(QStringLiteral("FontSize"));
    for (QLabel* label : findChildren<QLabel*>()) {
        if (qobject_cast<TextBlock*>(label))
            continue;
        QPalette palette = label->palette();
        palette.setBrush(QPalette::WindowText, m_foreground);
        label->setPalette(palette);
        if (fontSize) {
            QFont font = label->font();
            font.setPixelSize(Whole(*fontSize));
            label->setFont(font);
        }
    }
}

void StyledButton::ApplyOpacity(const StyleValues& values)
{
    const auto opacity = values.Number(QStringLiteral("Opacity"));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (opacity && *opacity < 1) {
        if (effect == nullptr) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(*opacity);
    } else if (effect != nullptr) {
        setGraphicsEffect(nullptr);
    }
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
    case QEvent::ParentChange: // styles of the new ancestors may apply
    case QEvent::EnabledChange:
        RefreshStyle();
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
    const QPainterPath outer = ContinuousCorners::Create(box, m_cornerRadius);
    if (Visible(m_background))
        painter.fillPath(outer, m_background);
    if (HasArea(m_borderThickness) && Visible(m_borderBrush)) {
        const QRectF inner = box.marginsRemoved(m_borderThickness);
        const double shrink = std::max(m_borderThickness.left(), m_borderThickness.top());
        QPainterPath ring = outer;
        ring.addPath(
            ContinuousCorners::Create(inner, Controls::CornerRadius(std::max(0.0, m_cornerRadius.TopLeft - shrink))));
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, m_borderBrush);
    }
    painter.restore();
}

} // namespace Ostrane::Controls
