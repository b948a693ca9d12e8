#include "controls/SegmentedDivider.h"

#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QPainter>

namespace Ostrane::Controls {

SegmentedDivider::SegmentedDivider(QWidget* parent)
    : QWidget(parent)
{
    StyleClasses::Set(this, QString::fromLatin1(ClassName));
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, qOverload<>(&QWidget::update));
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

QBrush SegmentedDivider::Fill() const
{
    if (m_localFill.style() != Qt::NoBrush)
        return m_localFill;
    const std::optional<Themes::StyleValue> styled = Themes::ThemeStyles::Application().Find(
        QStringLiteral("Rectangle"), StyleClasses::Of(this), objectName(), QStringLiteral("Fill"));
    if (!styled)
        return {};
    if (styled->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBrush(this, styled->ResourceKey).value_or(QBrush());
    if (styled->Literal.typeId() == QMetaType::QColor)
        return QBrush(styled->Literal.value<QColor>());
    return styled->Literal.value<QBrush>();
}

void SegmentedDivider::SetFill(const QBrush& fill)
{
    m_localFill = fill;
    update();
}

void SegmentedDivider::paintEvent(QPaintEvent*)
{
    const QBrush fill = Fill();
    if (fill.style() == Qt::NoBrush)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), fill);
}

} // namespace Ostrane::Controls
