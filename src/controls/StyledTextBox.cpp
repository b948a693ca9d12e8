#include "controls/StyledTextBox.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>

namespace Ostrane::Controls {

StyledTextBox::StyledTextBox(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    setTextMargins(2, 0, 2, 0);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &StyledTextBox::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledTextBox::RefreshStyle);
    RefreshStyle();
}

bool StyledTextBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange: {
        const bool handled = QLineEdit::event(event);
        RefreshStyle();
        return handled;
    }
    default:
        break;
    }
    return QLineEdit::event(event);
}

void StyledTextBox::RefreshStyle()
{
    const StyleValues style(this, QStringLiteral("TextBox"), StyleValues::StatesOf(this));
    m_border = style.BrushOr(QStringLiteral("BorderBrush"), QBrush());
    m_cornerRadius = style.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius()).TopLeft;
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    const QColor primary =
        Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTextPrimaryBrush"), Qt::black);
    p.setBrush(QPalette::Text, style.BrushOr(QStringLiteral("Foreground"), QBrush(primary)));
    p.setBrush(QPalette::Highlight,
               style.BrushOr(QStringLiteral("SelectionBrush"), QBrush(QColor::fromRgba(0x80797EFE))));
    if (style.Find(QStringLiteral("SelectionForegroundBrush")))
        p.setBrush(QPalette::HighlightedText, style.BrushOr(QStringLiteral("SelectionForegroundBrush"), QBrush()));
    setPalette(p);
    if (const auto size = style.Number(QStringLiteral("FontSize"))) {
        QFont f = font();
        f.setPixelSize(qRound(*size));
        f.setWeight(QFont::Weight(qRound(style.NumberOr(QStringLiteral("FontWeight"), QFont::DemiBold))));
        setFont(f);
    }
    update();
}

void StyledTextBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_border.style() == Qt::NoBrush)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    QPainterPath band = ContinuousCorners::Create(outer, CornerRadius(m_cornerRadius));
    band.addPath(ContinuousCorners::Create(outer.adjusted(1, 1, -1, -1), CornerRadius(qMax(0.0, m_cornerRadius - 1))));
    band.setFillRule(Qt::OddEvenFill);
    painter.fillPath(band, m_border);
}

} // namespace Ostrane::Controls
