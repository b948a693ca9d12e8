#include "windows/ocr/ReflowDocTextBlock.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/StyleElement.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace Ostrane::Windows {

namespace {

const QString TypeKey = QStringLiteral("SelectableTextBlock");

} // namespace

ReflowDocTextBlock::ReflowDocTextBlock(QWidget* parent)
    : SelectableDocumentBlock(parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, TypeKey);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(policy);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &ReflowDocTextBlock::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this,
            &ReflowDocTextBlock::RefreshStyle);
    RefreshStyle();
}

void ReflowDocTextBlock::AppendText(const QString& text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(&Document());
    cursor.movePosition(QTextCursor::End);
    // After an embedded control the cursor carries the control's format.
    cursor.insertText(text, QTextCharFormat());
    ApplyLineHeight();
    RelayOut();
}

void ReflowDocTextBlock::SetLocalMargin(const QMarginsF& margin)
{
    m_localMargin = margin;
    RefreshStyle();
}

bool ReflowDocTextBlock::event(QEvent* event)
{
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == Controls::StyleClasses::PropertyName) ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange)
        RefreshStyle();
    return SelectableDocumentBlock::event(event);
}

void ReflowDocTextBlock::RefreshStyle()
{
    const Controls::StyleValues styles(this, TypeKey);
    QFont font = this->font();
    if (const std::optional<double> size = styles.Number(QStringLiteral("FontSize")))
        font.setPixelSize(std::max(1, int(std::lround(*size))));
    if (const std::optional<double> weight = styles.Number(QStringLiteral("FontWeight")))
        font.setWeight(QFont::Weight(int(*weight)));
    if (const std::optional<QVariant> family = styles.Literal(QStringLiteral("FontFamily"))) {
        QStringList families;
        for (const QString& name : family->toString().split(QLatin1Char(',')))
            families.append(name.trimmed());
        font.setFamilies(families);
    }
    Document().setDefaultFont(font);
    m_lineHeight = styles.NumberOr(QStringLiteral("LineHeight"), 0);
    m_wraps = styles.Literal(QStringLiteral("TextWrapping")).value_or(QVariant()).toString() == QStringLiteral("Wrap");
    const std::optional<QBrush> foreground = styles.Brush(QStringLiteral("Foreground"));
    SetForeground(foreground ? foreground->color()
                             : Themes::ThemeResolver::Instance().BrushColorOr(
                                   this, QStringLiteral("OztTextPrimaryBrush"), Qt::black));
    ApplyLineHeight();
    SetMargin(m_localMargin.value_or(styles.Thickness(QStringLiteral("Margin")).value_or(QMarginsF())));
    FitWidth();
}

void ReflowDocTextBlock::ApplyLineHeight()
{
    QTextBlockFormat format;
    if (m_lineHeight > 0)
        format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    else
        format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(&Document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

void ReflowDocTextBlock::FitWidth()
{
    const double width = m_wraps && this->width() > 0 ? this->width() - Margin().left() - Margin().right() : 0;
    const double limit = width > 0 ? std::max(1.0, width) : 0;
    if (limit != MaxTextWidth())
        SetMaxTextWidth(limit);
    else
        RelayOut();
}

int ReflowDocTextBlock::heightForWidth(int width) const
{
    // The text's height laid out at that width, the layout put back after.
    auto& document = const_cast<QTextDocument&>(Document());
    const double kept = document.textWidth();
    const QMarginsF margin = Margin();
    document.setTextWidth(-1);
    const double available = std::max(1.0, width - margin.left() - margin.right());
    if (document.idealWidth() > available)
        document.setTextWidth(available);
    const double height = document.size().height() + margin.top() + margin.bottom();
    document.setTextWidth(kept);
    return int(std::ceil(height * ViewScale()));
}

void ReflowDocTextBlock::resizeEvent(QResizeEvent* event)
{
    SelectableDocumentBlock::resizeEvent(event);
    if (m_wraps) {
        const double limit = std::max(1.0, width() - Margin().left() - Margin().right());
        if (limit != MaxTextWidth())
            SetMaxTextWidth(limit);
    }
}

} // namespace Ostrane::Windows
