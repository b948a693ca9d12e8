#include "controls/StyledTextBox.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/ControlTemplate.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace Ostrane::Controls {

namespace {

// The text box's template: the frame bound to the box's look, and the
// placeholder text.
const Themes::ControlTemplate& TextBoxTemplate()
{
    static const Themes::ControlTemplate look = [] {
        Themes::ControlTemplate made;
        made.TargetType = QStringLiteral("TextBox");
        Themes::TemplatePart frame{QStringLiteral("Border"), QStringLiteral("PART_BorderElement"), {}, {}};
        for (const char* property : {"Background", "BorderBrush", "BorderThickness", "CornerRadius"})
            frame.Values.append(
                {QString::fromLatin1(property), Themes::TemplateValue::Bound(QString::fromLatin1(property))});
        made.Parts.append(std::move(frame));
        made.Parts.append({QStringLiteral("TextBlock"), QStringLiteral("PART_Watermark"), {}, {}});
        return made;
    }();
    return look;
}

// "Consolas, 'Cascadia Code', monospace": the families in their order.
QStringList FamiliesOf(const QString& list)
{
    QStringList families;
    for (QString one : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        one = one.trimmed();
        if (one.size() > 1 && (one.front() == QLatin1Char('\'') || one.front() == QLatin1Char('"')) &&
            one.back() == one.front())
            one = one.mid(1, one.size() - 2);
        if (!one.isEmpty())
            families.append(one);
    }
    return families;
}

Qt::Alignment AlignmentOf(const StyleValues& values, const QString& property, Qt::Alignment fallback)
{
    const auto value = values.Number(property);
    return value ? Qt::Alignment(qRound(*value)) : fallback;
}

} // namespace

StyledTextBox::StyledTextBox(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    setAttribute(Qt::WA_Hover);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            Recolour();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledTextBox::RefreshStyle);
    RefreshStyle();
}

QColor StyledTextBox::WatermarkColor() const
{
    return palette().color(QPalette::PlaceholderText);
}

bool StyledTextBox::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        Recolour();
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::Polish: // built before it stood in its window: that window's styles now apply
    case QEvent::StyleChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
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

void StyledTextBox::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledTextBox*>(this)->Recolour();
}

void StyledTextBox::RefreshStyle()
{
    const StyleValues style(this, QStringLiteral("TextBox"), StyleValues::StatesOf(this));
    // A rule may hand out a template of its own (the workspace field).
    const Themes::ControlTemplatePtr ruled = style.Template();
    const Themes::ControlTemplate& look = ruled ? *ruled : TextBoxTemplate();
    const Themes::TemplatePart* framePart = look.Part(QStringLiteral("PART_BorderElement"));
    const Themes::TemplatePart* watermarkPart = look.Part(QStringLiteral("PART_Watermark"));
    if (framePart == nullptr || watermarkPart == nullptr) {
        framePart = &TextBoxTemplate().Parts.at(0);
        watermarkPart = &TextBoxTemplate().Parts.at(1);
    }
    const StyleValues frame(style, *framePart);
    const StyleValues watermark(style, *watermarkPart);
    m_variantValues = {
        frame.Find(QStringLiteral("Background")),        frame.Find(QStringLiteral("BorderBrush")),
        frame.Find(QStringLiteral("BorderThickness")),   style.Find(QStringLiteral("Foreground")),
        style.Find(QStringLiteral("SelectionBrush")),    style.Find(QStringLiteral("SelectionForegroundBrush")),
        style.Find(QStringLiteral("Padding")),           watermark.Find(QStringLiteral("Foreground")),
        watermark.NumberOr(QStringLiteral("Opacity"), 1)};
    m_cornerRadius = frame.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius()).TopLeft;

    QFont f = font();
    if (const auto family = style.Literal(QStringLiteral("FontFamily"));
        family && family->typeId() == QMetaType::QString)
        f.setFamilies(FamiliesOf(family->toString()));
    if (const auto size = style.Number(QStringLiteral("FontSize"))) {
        // A pixel size is whole; a point size at the logical resolution keeps a fraction.
        if (*size == std::floor(*size))
            f.setPixelSize(qMax(1, qRound(*size)));
        else
            f.setPointSizeF(*size * 72.0 / qMax(1, logicalDpiY()));
    }
    if (const auto weight = style.Number(QStringLiteral("FontWeight")))
        f.setWeight(QFont::Weight(qRound(*weight)));
    setFont(f);

    Recolour();
    const Qt::Alignment horizontal = AlignmentOf(style, QStringLiteral("TextAlignment"), Qt::AlignLeft);
    const Qt::Alignment vertical = AlignmentOf(style, QStringLiteral("VerticalContentAlignment"), Qt::AlignVCenter);
    setAlignment((horizontal & Qt::AlignHorizontal_Mask) | (vertical & Qt::AlignVertical_Mask));
    if (const auto minWidth = style.Number(QStringLiteral("MinWidth")))
        setMinimumWidth(qCeil(*minWidth));
    const auto tip = style.Literal(QStringLiteral("ToolTip.Tip"));
    if (tip && (toolTip().isEmpty() || m_styledToolTip)) {
        m_styledToolTip = true;
        setToolTip(tip->toString());
    }
    if (const auto height = style.Number(QStringLiteral("Height"))) {
        setFixedHeight(qRound(*height));
    } else {
        setMinimumHeight(qRound(style.NumberOr(QStringLiteral("MinHeight"), 0)));
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void StyledTextBox::Recolour()
{
    m_recolour.Done();
    const VariantValues& values = m_variantValues;
    const auto brush = [this](const std::optional<Themes::StyleValue>& value) {
        return value ? Themes::ResolveBrushValue(*value, this) : std::nullopt;
    };
    const auto thickness = [this](const std::optional<Themes::StyleValue>& value) {
        return value ? Themes::ResolveThicknessValue(*value, this) : std::nullopt;
    };
    m_background = brush(values.Background).value_or(QBrush());
    m_border = brush(values.Border).value_or(QBrush());
    m_borderThickness = thickness(values.BorderThickness).value_or(QMarginsF()).left();

    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    const QColor primary =
        Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTextPrimaryBrush"), Qt::black);
    p.setBrush(QPalette::Text, brush(values.Foreground).value_or(QBrush(primary)));
    p.setBrush(QPalette::Highlight, brush(values.Selection).value_or(QBrush(QColor::fromRgba(0x80797EFE))));
    if (values.SelectionForeground)
        p.setBrush(QPalette::HighlightedText, brush(values.SelectionForeground).value_or(QBrush()));
    if (const auto watermark = brush(values.Watermark)) {
        QColor placeholder = watermark->color();
        placeholder.setAlphaF(placeholder.alphaF() * values.WatermarkOpacity);
        p.setColor(QPalette::PlaceholderText, placeholder);
    }
    setPalette(p);

    const QMarginsF padding = m_padding.value_or(thickness(values.Padding).value_or(QMarginsF(2, 0, 2, 0)));
    // Setting margins relays the text box out even when they stay.
    const QMargins margins(qRound(padding.left()), qRound(padding.top()), qRound(padding.right()),
                           qRound(padding.bottom()));
    if (textMargins() != margins)
        setTextMargins(margins);
    update();
}

void StyledTextBox::SetPadding(const QMarginsF& padding)
{
    m_padding = padding;
    RefreshStyle();
}

void StyledTextBox::paintEvent(QPaintEvent* event)
{
    const QRectF outer(rect());
    if (outer != m_filledRect || m_cornerRadius != m_filledRadius || m_borderThickness != m_filledThickness) {
        m_backgroundFill.Reset();
        m_borderFill.Reset();
        m_filledRect = outer;
        m_filledRadius = m_cornerRadius;
        m_filledThickness = m_borderThickness;
    }
    if (m_background.style() != Qt::NoBrush && m_background.color().alpha() != 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_backgroundFill.Fill(painter, ContinuousCorners::Create(outer, CornerRadius(m_cornerRadius)), m_background);
    }
    QLineEdit::paintEvent(event);
    if (m_border.style() == Qt::NoBrush || m_borderThickness <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_borderThickness;
    QPainterPath band = ContinuousCorners::Create(outer, CornerRadius(m_cornerRadius));
    band.addPath(ContinuousCorners::Create(outer.adjusted(t, t, -t, -t), CornerRadius(qMax(0.0, m_cornerRadius - t))));
    band.setFillRule(Qt::OddEvenFill);
    m_borderFill.Fill(painter, band, m_border);
}

} // namespace Ostrane::Controls
