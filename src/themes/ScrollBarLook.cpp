#include "themes/ScrollBarLook.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QScrollBar>

namespace Ostrane::Themes {

namespace {

StyleElement BarElement(const QScrollBar& bar)
{
    StyleElement element = StyleElement::Of(&bar);
    element.States << (bar.orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
    return element;
}

std::optional<double> ExtentIn(const StyleElement& element, const QScrollBar& bar)
{
    const StyleMatches matches = ThemeStyles::MatchFor(element);
    const auto extent =
        matches.Find(bar.orientation() == Qt::Vertical ? QStringLiteral("Width") : QStringLiteral("Height"));
    return extent ? NumberValue(*extent) : std::nullopt;
}

} // namespace

std::optional<double> ScrollBarLook::ExtentOf(const QScrollBar* bar)
{
    return bar == nullptr ? std::nullopt : ExtentIn(BarElement(*bar), *bar);
}

std::optional<ScrollBarLook> ScrollBarLook::Of(const QScrollBar* bar, bool thumbHovered)
{
    if (bar == nullptr)
        return std::nullopt;
    const StyleElement element = BarElement(*bar);
    const std::optional<double> size = ExtentIn(element, *bar);
    if (!size)
        return std::nullopt;
    StyleElement thumb;
    thumb.TypeKey = QStringLiteral("Thumb");
    thumb.Widget = bar;
    thumb.Parent = &element;
    if (thumbHovered)
        thumb.States << QStringLiteral("pointerover");
    const StyleMatches thumbMatches = ThemeStyles::MatchFor(thumb);
    ScrollBarLook look;
    look.Extent = *size;
    if (const auto radius = thumbMatches.Find(QStringLiteral("CornerRadius"))) {
        if (const auto resolved = ResolveRadiusValue(*radius, bar))
            look.ThumbRadius = resolved->TopLeft;
    }
    if (const auto opacity = thumbMatches.Find(QStringLiteral("Opacity")))
        look.ThumbOpacity = NumberValue(*opacity).value_or(1);
    StyleElement part = thumb;
    part.IsTemplatePart = true;
    if (const auto fill = ThemeStyles::MatchFor(part).Find(QStringLiteral("Background")))
        look.ThumbBackground = ResolveBrushValue(*fill, bar);
    return look;
}

} // namespace Ostrane::Themes
