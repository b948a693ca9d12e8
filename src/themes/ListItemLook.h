#pragma once

#include <QBrush>
#include <QMarginsF>
#include <QStringList>

#include <optional>

class QListView;
class QStyleOption;
class QWidget;

namespace Ostrane::Themes {

// How the rules draw one item ("ListBoxItem") of a styled list box. An item
// whose template has a row surface (PART_WorkspaceListSurface) takes the
// surface's state fill, with its presenter painted over it; else the
// presenter's, falling back to the item's own.
struct ListItemLook
{
    QMarginsF Margin;
    QMarginsF Padding;
    double Radius = 0;
    QBrush Background;
    std::optional<QBrush> Foreground;

    // None when no rule reaches the list's items, so the list stays Fusion's.
    static std::optional<ListItemLook> Of(const QListView* view, const QStringList& states);
    static std::optional<ListItemLook> Of(const QStyleOption& option, const QWidget* widget);
    // The item states an item view's option gives: "pointerover",
    // "selected", "pressed" (sunken), "disabled", "focus".
    static QStringList StatesOf(const QStyleOption& option);
    // A list view the style paints as a list box, or null.
    static const QListView* StyledListBox(const QWidget* widget);
};

} // namespace Ostrane::Themes
