#include "controls/StyledButton.h"

#include "controls/ContinuousCorners.h"
#include "controls/ControlStyle.h"
#include "controls/StyleClasses.h"
#include "controls/ToolbarCorners.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <QDynamicPropertyChangeEvent>

namespace Ostrane::Controls {

StyledButton::StyledButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledButton::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::pressed, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledButton::RefreshStyle);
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
        m_layout->addWidget(content, 0, Qt::AlignCenter);
        content->show();
    }
    updateGeometry();
    update();
}

void StyledButton::SetMinWidth(int width)
{
    m_minWidth = width;
    RefreshStyle();
}

QSize StyledButton::sizeHint() const
{
    QSize size = m_layout->sizeHint();
    size.setWidth(qMax(size.width(), m_minWidth));
    return size;
}

bool StyledButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::ParentChange:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::EnabledChange:
        RefreshStyle();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void StyledButton::RefreshStyle()
{
    QStringList states = ControlStyle::StatePseudoClasses(this);
    if (isDown())
        states.append(QStringLiteral(":pressed"));
    const ControlStyle style(this, QStringLiteral("Button"), states);
    m_background = style.BrushOr(QStringLiteral("Background"), QBrush());
    m_borderBrush = style.BrushOr(QStringLiteral("BorderBrush"), QBrush());
    m_borderThickness = style.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF()).left();
    m_cornerRadius = ToolbarCorners::RadiusFor(this)
                         .value_or(style.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius()))
                         .TopLeft;
    const QMarginsF padding = style.Thickness(QStringLiteral("Padding")).value_or(QMarginsF());
    m_layout->setContentsMargins(qRound(padding.left()), qRound(padding.top()), qRound(padding.right()),
                                 qRound(padding.bottom()));
    if (const auto foreground = style.Brush(QStringLiteral("Foreground"))) {
        QPalette p = palette();
        if (p.color(QPalette::ButtonText) != foreground->color()) {
            p.setColor(QPalette::ButtonText, foreground->color());
            setPalette(p);
        }
    }
    if (const auto w = style.Number(QStringLiteral("Width")))
        setFixedWidth(qRound(*w));
    else
        setMinimumWidth(m_minWidth);
    if (const auto h = style.Number(QStringLiteral("Height")))
        setFixedHeight(qRound(*h));

    const auto opacity = style.Number(QStringLiteral("Opacity"));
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
    update();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    const CornerRadius radii(m_cornerRadius);
    if (m_background.style() != Qt::NoBrush && m_background.color().alpha() > 0)
        painter.fillPath(ContinuousCorners::Create(outer, radii), m_background);
    if (m_borderThickness > 0 && m_borderBrush.style() != Qt::NoBrush && m_borderBrush.color().alpha() > 0) {
        const double t = m_borderThickness;
        const QRectF inner = outer.adjusted(t, t, -t, -t);
        const double r = qMax(0.0, m_cornerRadius - t);
        QPainterPath band = ContinuousCorners::Create(outer, radii);
        band.addPath(ContinuousCorners::Create(inner, CornerRadius(r)));
        band.setFillRule(Qt::OddEvenFill);
        painter.fillPath(band, m_borderBrush);
    }
}

} // namespace Ostrane::Controls
