#include "themes/ComboBoxLook.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QComboBox>

namespace Ostrane::Themes {

namespace {

std::optional<QBrush> BrushOf(const StyleMatches& matches, const QString& property, const QWidget* scope,
                              const std::optional<StyleValue>& fallback = std::nullopt)
{
    const auto value = matches.Find(property, fallback);
    return value ? ResolveBrushValue(*value, scope) : std::nullopt;
}

QMarginsF ThicknessOf(const StyleMatches& matches, const QString& property, const QWidget* scope)
{
    const auto value = matches.Find(property);
    return value ? ResolveThicknessValue(*value, scope).value_or(QMarginsF()) : QMarginsF();
}

double RadiusOf(const StyleMatches& matches, const QWidget* scope)
{
    const auto value = matches.Find(QStringLiteral("CornerRadius"));
    const auto radius = value ? ResolveRadiusValue(*value, scope) : std::nullopt;
    return radius ? radius->TopLeft : 0.0;
}

} // namespace

std::optional<ComboBoxLook> ComboBoxLook::Of(const QComboBox* combo, bool hovered)
{
    StyleElement element = StyleElement::Of(combo);
    element.States.removeAll(QStringLiteral("pointerover"));
    if (hovered)
        element.States << QStringLiteral("pointerover");
    const StyleMatches matches = ThemeStyles::MatchFor(element);
    StyleElement border;
    border.TypeKey = QStringLiteral("Border");
    border.Name = QStringLiteral("Background");
    border.Widget = combo;
    border.Parent = &element;
    border.IsTemplatePart = true;
    const StyleMatches borderMatches = ThemeStyles::MatchFor(border);
    const auto background =
        BrushOf(borderMatches, QStringLiteral("Background"), combo, matches.Find(QStringLiteral("Background")));
    if (!background)
        return std::nullopt;
    ComboBoxLook look;
    look.Background = *background;
    look.BorderBrush =
        BrushOf(borderMatches, QStringLiteral("BorderBrush"), combo, matches.Find(QStringLiteral("BorderBrush")))
            .value_or(QBrush());
    look.BorderThickness = ThicknessOf(matches, QStringLiteral("BorderThickness"), combo).left();
    look.Radius = RadiusOf(matches, combo);
    if (const auto minHeight = matches.Find(QStringLiteral("MinHeight")))
        look.MinHeight = NumberValue(*minHeight).value_or(0);
    return look;
}

std::optional<ComboBoxItemLook> ComboBoxItemLook::Of(const QComboBox* combo, bool selected)
{
    const StyleElement comboElement = StyleElement::Of(combo);
    StyleElement item;
    item.TypeKey = QStringLiteral("ComboBoxItem");
    item.Widget = combo;
    item.Parent = &comboElement;
    if (selected)
        item.States << QStringLiteral("selected");
    const StyleMatches matches = ThemeStyles::MatchFor(item);
    if (matches.IsEmpty())
        return std::nullopt;
    StyleElement presenter;
    presenter.TypeKey = QStringLiteral("ContentPresenter");
    presenter.Name = QStringLiteral("PART_ContentPresenter");
    presenter.Widget = combo;
    presenter.Parent = &item;
    presenter.IsTemplatePart = true;
    const StyleMatches presenterMatches = ThemeStyles::MatchFor(presenter);
    ComboBoxItemLook look;
    look.Margin = ThicknessOf(matches, QStringLiteral("Margin"), combo);
    look.Padding = ThicknessOf(matches, QStringLiteral("Padding"), combo);
    look.Radius = RadiusOf(matches, combo);
    look.Background =
        BrushOf(presenterMatches, QStringLiteral("Background"), combo, matches.Find(QStringLiteral("Background")))
            .value_or(QBrush(Qt::transparent));
    look.Foreground = BrushOf(presenterMatches, QStringLiteral("TextBlock.Foreground"), combo,
                              presenterMatches.Find(QStringLiteral("Foreground")));
    return look;
}

} // namespace Ostrane::Themes
