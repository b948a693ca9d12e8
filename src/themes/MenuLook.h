#pragma once

#include <QBrush>
#include <QFont>
#include <QMarginsF>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QStyleOptionMenuItem;
class QWidget;

namespace Ostrane::Themes {

// How the rules draw a menu's panel: "ContextMenu" for a plain menu, or the
// type key the menu publishes ("MenuFlyoutPresenter" for a flyout), with
// its classes ("compact", "centered").
struct MenuPanelLook
{
    QBrush Background;
    QBrush BorderBrush;
    double BorderThickness = 0;
    double Radius = 0;
    double Padding = 0;
    double MinWidth = 0;
    // Drawn with continuous-curvature corners (a continuous-corner template).
    bool ContinuousCorners = false;

    // None when no rule gives the menu a look: it stays Fusion's.
    static std::optional<MenuPanelLook> Of(const QMenu* menu);
};

// How the rules draw one menu item: the item is a "MenuItem" carrying the
// action's classes ("current", "warn", "danger", "on") and states
// ("pointerover", "selected", "pressed", "disabled", "checked", "toggle",
// "icon", and "empty" without a submenu); its parts are the layout root,
// the header, the shortcut text, the submenu chevron and the two icon
// presenters.
struct MenuItemLook
{
    QMarginsF Margin;
    QMarginsF Padding;
    double MinHeight = 0;
    double Radius = 0;
    double Opacity = 1;
    QFont Font;
    // The item's own text colour: the check mark of a checked toggle.
    QBrush Foreground;
    QBrush Background;
    QBrush HeaderForeground;
    Qt::Alignment HeaderAlignment = Qt::AlignLeft;
    bool HeaderSpansGesture = false;
    double IconMargin = 0;
    QString Gesture;
    QBrush GestureForeground;
    double GestureFontSize = 0;
    double GestureMargin = 0;
    double GestureOpacity = 1;
    QBrush ChevronFill;
    Qt::Alignment ChevronAlignment = Qt::AlignRight;
    // The chevron's outline in its own box, when the template gives one.
    std::optional<QPainterPath> ChevronGeometry;
    // The row is drawn with continuous-curvature corners.
    bool ContinuousCorners = false;

    static MenuItemLook Of(const QMenu* menu, const QAction* action, const QStyleOptionMenuItem& option);
};

// Where the parts of an item go inside its row.
struct MenuItemLayout
{
    QRect Row;  // the painted background
    QRect Icon; // empty without an icon column
    QRect Header;
    QRect Gesture;
    QRect Chevron;

    static MenuItemLayout Of(const MenuItemLook& look, const QRect& rect, bool hasIconColumn, int gestureWidth,
                             bool hasSubmenu);
};

// Drops the item looks a menu keeps: its classes or its rules changed.
void ForgetMenuLooks(const QMenu* menu);

// A separator between menu items: its line and the space around it.
struct MenuSeparatorLook
{
    QBrush Background;
    QMarginsF Margin;
    double Height = 1;

    static std::optional<MenuSeparatorLook> Of(const QMenu* menu);
};

} // namespace Ostrane::Themes
