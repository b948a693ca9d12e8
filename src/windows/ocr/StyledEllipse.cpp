#include "windows/ocr/StyledEllipse.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>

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

void StyledEllipse::RefreshStyle()
{
    const Controls::StyleValues values(this, QStringLiteral("Ellipse"));
    m_fill = values.BrushOr(QStringLiteral("Fill"), QBrush());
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
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace Ostrane::Windows
