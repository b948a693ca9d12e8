#include "themes/ScrollBarLook.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QScrollBar>

namespace Ostrane::Themes {

std::optional<ScrollBarLook> ScrollBarLook::Of(const QScrollBar* bar, bool thumbHovered)
{
    if (bar == nullptr)
        return std::nullopt;
    StyleElement element = StyleElement::Of(bar);
    const bool vertical = bar->orientation() == Qt::Vertical;
    element.States << (vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
    const StyleMatches matches = ThemeStyles::MatchFor(element);
    const auto extent = matches.Find(vertical ? QStringLiteral("Width") : QStringLiteral("Height"));
    const auto size = extent ? NumberValue(*extent) : std::nullopt;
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
