#include "themes/ListItemLook.h"

#include "themes/ControlTemplate.h"
#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QListView>
#include <QStyleOption>

namespace Ostrane::Themes {

namespace {

const QString SurfacePart = QStringLiteral("PART_WorkspaceListSurface");

StyleElement PartOf(const StyleElement& item, const QString& typeKey, const QString& name)
{
    StyleElement part;
    part.TypeKey = typeKey;
    part.Name = name;
    part.Widget = item.Widget;
    part.Parent = &item;
    part.IsTemplatePart = true;
    return part;
}

bool HasSurface(const std::optional<StyleValue>& value)
{
    if (!value || !value->Literal.canConvert<ControlTemplatePtr>())
        return false;
    const ControlTemplatePtr look = value->Literal.value<ControlTemplatePtr>();
    return look && look->Part(SurfacePart) != nullptr;
}

} // namespace

const QListView* ListItemLook::StyledListBox(const QWidget* widget)
{
    const auto* view = qobject_cast<const QListView*>(widget);
    if (view == nullptr || StyleElement::TypeKeyOf(view) != QStringLiteral("ListBox"))
        return nullptr;
    return view;
}

QStringList ListItemLook::StatesOf(const QStyleOption& option)
{
    QStringList states;
    if (option.state & QStyle::State_MouseOver)
        states << QStringLiteral("pointerover");
    if (option.state & QStyle::State_Selected)
        states << QStringLiteral("selected");
    if (option.state & QStyle::State_Sunken)
        states << QStringLiteral("pressed");
    if (!(option.state & QStyle::State_Enabled))
        states << QStringLiteral("disabled");
    if (option.state & QStyle::State_HasFocus)
        states << QStringLiteral("focus");
    return states;
}

std::optional<ListItemLook> ListItemLook::Of(const QStyleOption& option, const QWidget* widget)
{
    return Of(StyledListBox(widget), StatesOf(option));
}

std::optional<ListItemLook> ListItemLook::Of(const QListView* view, const QStringList& states)
{
    if (view == nullptr)
        return std::nullopt;
    const StyleElement list = StyleElement::Of(view);
    StyleElement item;
    item.TypeKey = QStringLiteral("ListBoxItem");
    item.States = states;
    item.Widget = view;
    item.Parent = &list;
    const StyleMatches itemMatches = ThemeStyles::MatchFor(item);
    if (itemMatches.IsEmpty())
        return std::nullopt;
    const StyleMatches presenterMatches = ThemeStyles::MatchFor(
        PartOf(item, QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContentPresenter")));

    const auto brush = [view](const std::optional<StyleValue>& value) {
        return value ? ResolveBrushValue(*value, view) : std::nullopt;
    };
    const auto thickness = [view](const std::optional<StyleValue>& value) {
        return value ? ResolveThicknessValue(*value, view).value_or(QMarginsF()) : QMarginsF();
    };
    ListItemLook look;
    look.Margin = thickness(itemMatches.Find(QStringLiteral("Margin")));
    look.Padding = thickness(itemMatches.Find(QStringLiteral("Padding")));
    if (const auto radius = itemMatches.Find(QStringLiteral("CornerRadius"))) {
        if (const auto resolved = ResolveRadiusValue(*radius, view))
            look.Radius = resolved->TopLeft;
    }
    const std::optional<StyleValue> itemBackground = itemMatches.Find(QStringLiteral("Background"));
    if (HasSurface(itemMatches.Find(QStringLiteral("Template")))) {
        // The surface binds the item's background; the presenter above it
        // shows only where it is not clear.
        const StyleMatches surfaceMatches = ThemeStyles::MatchFor(PartOf(item, QStringLiteral("Border"), SurfacePart));
        look.Background =
            brush(surfaceMatches.Find(QStringLiteral("Background"), itemBackground)).value_or(QBrush(Qt::transparent));
        if (const auto over = brush(presenterMatches.Find(QStringLiteral("Background")));
            over && over->style() != Qt::NoBrush && over->color().alpha() != 0)
            look.Background = *over;
    } else {
        // The presenter takes the item's background unless a rule of its own says otherwise.
        look.Background = brush(presenterMatches.Find(QStringLiteral("Background"), itemBackground))
                              .value_or(QBrush(Qt::transparent));
    }
    look.Foreground =
        brush(presenterMatches.Find(QStringLiteral("Foreground"), itemMatches.Find(QStringLiteral("Foreground"))));
    return look;
}

} // namespace Ostrane::Themes
