#include "themes/ComboBoxLook.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QComboBox>
#include <QHash>
#include <QVarLengthArray>

#include <array>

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

bool SameElement(const StyleElement& a, const StyleElement& b)
{
    return a.TypeKey == b.TypeKey && a.Classes == b.Classes && a.Name == b.Name && a.States == b.States;
}

using AncestorElements = QVarLengthArray<StyleElement, 8>;

bool SameAncestors(const QWidget& widget, const AncestorElements& kept)
{
    qsizetype i = 0;
    for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget(), ++i) {
        if (i == kept.size() || kept[i].Widget != w || !SameElement(kept[i], StyleElement::Of(w)))
            return false;
    }
    return i == kept.size();
}

AncestorElements AncestorsOf(const QWidget& widget)
{
    AncestorElements ancestors;
    for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget())
        ancestors.append(StyleElement::Of(w));
    return ancestors;
}

// A combo box's matches as last made, with and without the pointer: the
// style asks for its look at polish, at each measure and at each paint. They
// hold while the rule lists, the variant, the box's element and its
// ancestors' elements stay; its brushes are resolved each time.
class KnownMatches : public QObject
{
public:
    struct Matched
    {
        StyleMatches Box;
        StyleMatches Border;
    };

    static KnownMatches& Instance()
    {
        static KnownMatches known;
        return known;
    }

    const Matched& Of(const QComboBox& combo, const StyleElement& element, bool hovered)
    {
        auto place = m_boxes.find(&combo);
        if (place == m_boxes.end()) {
            connect(&combo, &QObject::destroyed, this, [this](QObject* gone) { m_boxes.remove(gone); });
            place = m_boxes.insert(&combo, {});
        }
        std::optional<Kept>& kept = (*place)[hovered ? 1 : 0];
        const quint64 rules = ThemeStyles::Generation();
        const ThemeVariant variant = ThemeResolver::Instance().ActualVariant();
        if (kept && kept->Rules == rules && kept->Variant == variant && SameElement(kept->Element, element) &&
            SameAncestors(combo, kept->Ancestors))
            return kept->Matches;
        StyleElement border;
        border.TypeKey = QStringLiteral("Border");
        border.Name = QStringLiteral("Background");
        border.Widget = &combo;
        border.Parent = &element;
        border.IsTemplatePart = true;
        kept = Kept{rules, variant, element, AncestorsOf(combo),
                    Matched{ThemeStyles::MatchFor(element), ThemeStyles::MatchFor(border)}};
        return kept->Matches;
    }

private:
    struct Kept
    {
        quint64 Rules = 0;
        ThemeVariant Variant{};
        StyleElement Element;
        AncestorElements Ancestors;
        Matched Matches;
    };

    KnownMatches() = default;

    // Without the pointer, under it.
    QHash<const QObject*, std::array<std::optional<Kept>, 2>> m_boxes;
};

} // namespace

std::optional<ComboBoxLook> ComboBoxLook::Of(const QComboBox* combo, bool hovered)
{
    StyleElement element = StyleElement::Of(combo);
    element.States.removeAll(QStringLiteral("pointerover"));
    if (hovered)
        element.States << QStringLiteral("pointerover");
    const KnownMatches::Matched& matched = KnownMatches::Instance().Of(*combo, element, hovered);
    const StyleMatches& matches = matched.Box;
    const StyleMatches& borderMatches = matched.Border;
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
