#include "themes/MenuLook.h"

#include "themes/MenuGestureConverter.h"
#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyleOptionMenuItem>

namespace Ostrane::Themes {

namespace {

constexpr int ChevronWidth = 12;
constexpr int IconSize = 16;

struct Reader
{
    const StyleMatches& Matches;
    const QWidget* Scope;

    std::optional<StyleValue> Find(const char* property) const { return Matches.Find(QString::fromLatin1(property)); }
    std::optional<QBrush> Brush(const char* property) const
    {
        const auto value = Find(property);
        return value ? ResolveBrushValue(*value, Scope) : std::nullopt;
    }
    std::optional<double> Number(const char* property) const
    {
        const auto value = Find(property);
        return value ? NumberValue(*value) : std::nullopt;
    }
    QMarginsF Thickness(const char* property) const
    {
        const auto value = Find(property);
        return value ? ResolveThicknessValue(*value, Scope).value_or(QMarginsF()) : QMarginsF();
    }
    double Radius(const char* property) const
    {
        const auto value = Find(property);
        const auto radius = value ? ResolveRadiusValue(*value, Scope) : std::nullopt;
        return radius ? radius->TopLeft : 0.0;
    }
};

StyleElement PartOf(const StyleElement& item, const char* type, const char* name)
{
    StyleElement part;
    part.TypeKey = QString::fromLatin1(type);
    part.Name = QString::fromLatin1(name);
    part.Widget = item.Widget;
    part.Parent = &item;
    part.IsTemplatePart = true;
    return part;
}

QStringList ItemStates(const QMenu* menu, const QAction* action, const QStyleOptionMenuItem& option)
{
    QStringList states;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        states << QStringLiteral("selected");
        if (menu->underMouse() && menu->actionAt(menu->mapFromGlobal(QCursor::pos())) == action)
            states << QStringLiteral("pointerover");
        if (QApplication::mouseButtons() & Qt::LeftButton)
            states << QStringLiteral("pressed");
    }
    if (!(option.state & QStyle::State_Enabled))
        states << QStringLiteral("disabled");
    if (option.menuItemType != QStyleOptionMenuItem::SubMenu)
        states << QStringLiteral("empty");
    if (option.checkType != QStyleOptionMenuItem::NotCheckable) {
        states << QStringLiteral("toggle");
        if (option.checked)
            states << QStringLiteral("checked");
    }
    if (!option.icon.isNull())
        states << QStringLiteral("icon");
    return states;
}

QString QtShortcutText(const QStyleOptionMenuItem& option)
{
    const qsizetype tab = option.text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : option.text.mid(tab + 1);
}

Qt::Alignment AlignmentOr(const std::optional<double>& value, Qt::Alignment fallback)
{
    return value ? Qt::Alignment(qRound(*value)) : fallback;
}

} // namespace

std::optional<MenuPanelLook> MenuPanelLook::Of(const QMenu* menu)
{
    const StyleMatches matches = ThemeStyles::MatchFor(StyleElement::Of(menu));
    const Reader read{matches, menu};
    const auto background = read.Brush("Background");
    if (!background)
        return std::nullopt;
    MenuPanelLook look;
    look.Background = *background;
    look.BorderBrush = read.Brush("BorderBrush").value_or(QBrush());
    look.BorderThickness = read.Thickness("BorderThickness").left();
    look.Radius = read.Radius("CornerRadius");
    look.Padding = read.Thickness("Padding").left();
    look.MinWidth = read.Number("MinWidth").value_or(0);
    return look;
}

MenuItemLook MenuItemLook::Of(const QMenu* menu, const QAction* action, const QStyleOptionMenuItem& option)
{
    const StyleElement menuElement = StyleElement::Of(menu);
    StyleElement item;
    item.TypeKey = QStringLiteral("MenuItem");
    item.Classes = action != nullptr ? action->property(StyleElement::ClassProperty).toStringList() : QStringList();
    item.States = ItemStates(menu, action, option);
    item.Widget = menu;
    item.Parent = &menuElement;

    const StyleMatches itemMatches = ThemeStyles::MatchFor(item);
    const StyleMatches root = ThemeStyles::MatchFor(PartOf(item, "Border", "PART_LayoutRoot"));
    const StyleMatches header = ThemeStyles::MatchFor(PartOf(item, "ContentPresenter", "PART_HeaderPresenter"));
    const StyleMatches gesture = ThemeStyles::MatchFor(PartOf(item, "TextBlock", "PART_InputGestureText"));
    const StyleMatches chevron = ThemeStyles::MatchFor(PartOf(item, "Path", "PART_ChevronPath"));
    const StyleMatches icon = ThemeStyles::MatchFor(PartOf(item, "ContentControl", "PART_IconPresenter"));
    const StyleMatches toggleIcon = ThemeStyles::MatchFor(PartOf(item, "ContentControl", "PART_ToggleIconPresenter"));
    const Reader own{itemMatches, menu}, rootRead{root, menu}, headerRead{header, menu}, gestureRead{gesture, menu},
        chevronRead{chevron, menu};

    MenuItemLook look;
    look.Margin = own.Thickness("Margin");
    look.Padding = own.Thickness("Padding");
    look.MinHeight = own.Number("MinHeight").value_or(0);
    look.Radius = own.Radius("CornerRadius");
    look.Opacity = own.Number("Opacity").value_or(1);
    look.Font = option.font;
    if (const auto family = own.Find("FontFamily"); family && !family->IsResource())
        look.Font.setFamilies({family->Literal.toString()});
    if (const auto size = own.Number("FontSize"))
        look.Font.setPixelSize(qMax(1, qRound(*size)));
    const QBrush foreground = own.Brush("Foreground").value_or(option.palette.brush(QPalette::Text));
    look.Foreground = foreground;
    look.Background = rootRead.Brush("Background").value_or(QBrush(Qt::transparent));
    look.HeaderForeground = headerRead.Brush("Foreground").value_or(foreground);
    look.HeaderAlignment = AlignmentOr(headerRead.Number("HorizontalAlignment"), Qt::AlignLeft);
    look.HeaderSpansGesture = headerRead.Number("Grid.ColumnSpan").value_or(1) >= 2;
    const Reader iconRead{item.States.contains(QStringLiteral("icon")) ? icon : toggleIcon, menu};
    look.IconMargin = iconRead.Thickness("Margin").right();

    if (const auto text = gestureRead.Find("Text")) {
        // A shortcut the action keeps out of its menu stays hidden; without
        // the action (while the menu measures) Qt's text stands in.
        const QString qtText = QtShortcutText(option);
        if (!MenuGestureConverter::IsBinding(text->Literal))
            look.Gesture = text->Literal.toString();
        else if (!qtText.isEmpty())
            look.Gesture = action != nullptr ? MenuGestureConverter::Convert(action->shortcut()) : qtText;
    } else if (option.menuItemType != QStyleOptionMenuItem::SubMenu) {
        look.Gesture = QtShortcutText(option);
    }
    look.GestureForeground = gestureRead.Brush("Foreground").value_or(foreground);
    look.GestureFontSize = gestureRead.Number("FontSize").value_or(look.Font.pixelSize());
    look.GestureMargin = gestureRead.Thickness("Margin").left();
    look.GestureOpacity = gestureRead.Number("Opacity").value_or(1);
    look.ChevronFill = chevronRead.Brush("Fill").value_or(foreground);
    look.ChevronAlignment = AlignmentOr(chevronRead.Number("HorizontalAlignment"), Qt::AlignLeft);
    return look;
}

MenuItemLayout MenuItemLayout::Of(const MenuItemLook& look, const QRect& rect, bool hasIconColumn, int gestureWidth,
                                  bool hasSubmenu)
{
    MenuItemLayout layout;
    layout.Row = QRectF(rect).marginsRemoved(look.Margin).toAlignedRect();
    const QRect content = QRectF(layout.Row).marginsRemoved(look.Padding).toAlignedRect();
    int left = content.left();
    if (hasIconColumn) {
        layout.Icon = QRect(left, content.center().y() - IconSize / 2, IconSize, IconSize);
        left += IconSize + qRound(look.IconMargin);
    }
    int right = content.right() + 1;
    if (hasSubmenu) {
        layout.Chevron = QRect(right - ChevronWidth, content.top(), ChevronWidth, content.height());
        right -= ChevronWidth;
    }
    const int gestureLeft = gestureWidth > 0 ? right - gestureWidth : right;
    layout.Gesture = QRect(gestureLeft, content.top(), right - gestureLeft, content.height());
    const int headerRight = look.HeaderSpansGesture ? right : gestureLeft - qRound(look.GestureMargin);
    layout.Header = QRect(left, content.top(), qMax(0, headerRight - left), content.height());
    return layout;
}

std::optional<MenuSeparatorLook> MenuSeparatorLook::Of(const QMenu* menu)
{
    const StyleElement menuElement = StyleElement::Of(menu);
    StyleElement separator;
    separator.TypeKey = QStringLiteral("Separator");
    separator.Widget = menu;
    separator.Parent = &menuElement;
    const StyleMatches matches = ThemeStyles::MatchFor(separator);
    const Reader read{matches, menu};
    const auto background = read.Brush("Background");
    if (!background)
        return std::nullopt;
    MenuSeparatorLook look;
    look.Background = *background;
    look.Margin = read.Thickness("Margin");
    look.Height = read.Number("Height").value_or(1);
    return look;
}

} // namespace Ostrane::Themes
