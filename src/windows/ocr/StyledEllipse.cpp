#include "windows/ocr/StyledEllipse.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace Ostrane::Windows {

StyledEllipse::StyledEllipse(double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_ownSize(width, height)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("Ellipse"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledEllipse::RefreshStyle);
    RefreshStyle();
}

void StyledEllipse::SetFillResource(const QString& key)
{
    m_fillKey = key;
    RefreshStyle();
}

void StyledEllipse::SetStrokeResource(const QString& key, double thickness)
{
    m_strokeKey = key;
    m_strokeThickness = thickness;
    RefreshStyle();
}

void StyledEllipse::RefreshStyle()
{
    const Controls::StyleValues values(this, QStringLiteral("Ellipse"));
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    m_fill = m_fillKey.isEmpty() ? values.BrushOr(QStringLiteral("Fill"), QBrush())
                                 : resolver.ResolveBrush(this, m_fillKey).value_or(QBrush());
    m_stroke = m_strokeKey.isEmpty() ? QBrush() : resolver.ResolveBrush(this, m_strokeKey).value_or(QBrush());
    const double w = values.NumberOr(QStringLiteral("Width"), m_ownSize.width());
    const double h = values.NumberOr(QStringLiteral("Height"), m_ownSize.height());
    setFixedSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
    update();
}

bool StyledEllipse::event(QEvent* event)
{
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == Controls::StyleClasses::PropertyName) ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange)
        RefreshStyle();
    return QWidget::event(event);
}

void StyledEllipse::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool stroked = m_stroke.style() != Qt::NoBrush && m_strokeThickness > 0;
    painter.setPen(stroked ? QPen(m_stroke, m_strokeThickness) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    // The stroke lies inside the box.
    const double inset = stroked ? m_strokeThickness / 2 : 0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace Ostrane::Windows
