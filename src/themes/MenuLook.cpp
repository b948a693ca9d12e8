#include "themes/MenuLook.h"

#include "themes/ControlTemplate.h"
#include "themes/MenuGestureConverter.h"
#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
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

namespace {

// The submenu a menu item opens, with the item's menu.
const QMenu* ParentMenuOf(const QMenu* menu)
{
    const auto* parent = qobject_cast<const QMenu*>(menu->parentWidget());
    return parent != nullptr && parent->actions().contains(menu->menuAction()) ? parent : nullptr;
}

bool IsContinuousTemplate(const std::optional<StyleValue>& value)
{
    if (!value || value->IsResource())
        return false;
    const auto made = value->Literal.value<ControlTemplatePtr>();
    return made && made->ContinuousCorners;
}

// The parent item's template that opened this submenu, when it is a
// continuous-corner one: its surface part.
const TemplatePart* SubmenuSurfaceOf(const QMenu* menu, ControlTemplatePtr& keep)
{
    const QMenu* parent = ParentMenuOf(menu);
    if (parent == nullptr)
        return nullptr;
    const StyleElement parentElement = StyleElement::Of(parent);
    StyleElement item;
    item.TypeKey = QStringLiteral("MenuItem");
    item.Widget = parent;
    item.Parent = &parentElement;
    const auto value = ThemeStyles::MatchFor(item).Find(QStringLiteral("Template"));
    if (!IsContinuousTemplate(value))
        return nullptr;
    keep = value->Literal.value<ControlTemplatePtr>();
    for (const TemplatePart& part : keep->Parts) {
        if (part.TypeKey == QLatin1String("Border") && part.Name.isEmpty())
            return &part;
    }
    return nullptr;
}

std::optional<MenuPanelLook> ResolvePanel(const QMenu* menu)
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
    look.ContinuousCorners = IsContinuousTemplate(matches.Find(QStringLiteral("Template")));
    // A submenu's surface belongs to the item that opens it: the item
    // template's brushes and radius, resolved from the item's place,
    // whatever the menus around it set.
    ControlTemplatePtr keep;
    if (const TemplatePart* surface = SubmenuSurfaceOf(menu, keep)) {
        const QWidget* place = ParentMenuOf(menu);
        const auto value = [surface](const char* property) {
            const TemplateValue* found = surface->Find(QString::fromLatin1(property));
            return found ? std::optional<StyleValue>(found->Value) : std::nullopt;
        };
        if (const auto brush = value("Background"))
            look.Background = ResolveBrushValue(*brush, place).value_or(look.Background);
        if (const auto brush = value("BorderBrush"))
            look.BorderBrush = ResolveBrushValue(*brush, place).value_or(look.BorderBrush);
        if (const auto radius = value("CornerRadius")) {
            if (const auto resolved = ResolveRadiusValue(*radius, place))
                look.Radius = resolved->TopLeft;
        }
        look.ContinuousCorners = true;
    }
    return look;
}

} // namespace

namespace {

// What the rules give an item of one set of classes and states, resolved.
struct StyledItem
{
    QMarginsF Margin;
    QMarginsF Padding;
    double MinHeight = 0;
    double Radius = 0;
    double Opacity = 1;
    std::optional<QString> FontFamily;
    std::optional<double> FontSize;
    std::optional<QBrush> Foreground;
    QBrush Background;
    std::optional<QBrush> HeaderForeground;
    Qt::Alignment HeaderAlignment = Qt::AlignLeft;
    bool HeaderSpansGesture = false;
    double IconMargin = 0;
    std::optional<QVariant> GestureText;
    std::optional<QBrush> GestureForeground;
    std::optional<double> GestureFontSize;
    double GestureMargin = 0;
    double GestureOpacity = 1;
    std::optional<QBrush> ChevronFill;
    Qt::Alignment ChevronAlignment = Qt::AlignLeft;
    std::optional<QPainterPath> ChevronGeometry;
    bool ContinuousCorners = false;
    // The template's gesture text goes through this converter key.
    QString GestureConverterKey;

    // The menu's font with the styled family and size, made once per font.
    const QFont& FontFrom(const QFont& menuFont) const
    {
        if (!m_font || m_menuFont != menuFont) {
            m_menuFont = menuFont;
            QFont font = menuFont;
            if (FontFamily)
                font.setFamilies({*FontFamily});
            if (FontSize)
                font.setPixelSize(qMax(1, qRound(*FontSize)));
            m_font = font;
        }
        return *m_font;
    }

private:
    mutable QFont m_menuFont;
    mutable std::optional<QFont> m_font;
};

StyledItem Resolve(const QMenu* menu, const QStringList& classes, const QStringList& states)
{
    const StyleElement menuElement = StyleElement::Of(menu);
    StyleElement item;
    item.TypeKey = QStringLiteral("MenuItem");
    item.Classes = classes;
    item.States = states;
    item.Widget = menu;
    item.Parent = &menuElement;

    const StyleMatches itemMatches = ThemeStyles::MatchFor(item);
    const StyleMatches root = ThemeStyles::MatchFor(PartOf(item, "Border", "PART_LayoutRoot"));
    const StyleMatches header = ThemeStyles::MatchFor(PartOf(item, "ContentPresenter", "PART_HeaderPresenter"));
    const StyleMatches gesture = ThemeStyles::MatchFor(PartOf(item, "TextBlock", "PART_InputGestureText"));
    const StyleMatches chevron = ThemeStyles::MatchFor(PartOf(item, "Path", "PART_ChevronPath"));
    const bool hasIcon = states.contains(QStringLiteral("icon"));
    const StyleMatches icon =
        ThemeStyles::MatchFor(hasIcon ? PartOf(item, "ContentControl", "PART_IconPresenter")
                                      : PartOf(item, "ContentControl", "PART_ToggleIconPresenter"));
    const Reader own{itemMatches, menu}, rootRead{root, menu}, headerRead{header, menu}, gestureRead{gesture, menu},
        chevronRead{chevron, menu}, iconRead{icon, menu};

    StyledItem styled;
    styled.Margin = own.Thickness("Margin");
    styled.Padding = own.Thickness("Padding");
    styled.MinHeight = own.Number("MinHeight").value_or(0);
    styled.Radius = own.Radius("CornerRadius");
    styled.Opacity = own.Number("Opacity").value_or(1);
    if (const auto family = own.Find("FontFamily"); family && !family->IsResource())
        styled.FontFamily = family->Literal.toString();
    styled.FontSize = own.Number("FontSize");
    styled.Foreground = own.Brush("Foreground");
    styled.Background = rootRead.Brush("Background").value_or(QBrush(Qt::transparent));
    styled.HeaderForeground = headerRead.Brush("Foreground");
    styled.HeaderAlignment = AlignmentOr(headerRead.Number("HorizontalAlignment"), Qt::AlignLeft);
    styled.HeaderSpansGesture = headerRead.Number("Grid.ColumnSpan").value_or(1) >= 2;
    styled.IconMargin = iconRead.Thickness("Margin").right();
    const std::optional<StyleValue> itemTemplate = itemMatches.Find(QStringLiteral("Template"));
    const ControlTemplatePtr made =
        IsContinuousTemplate(itemTemplate) ? itemTemplate->Literal.value<ControlTemplatePtr>() : nullptr;
    styled.ContinuousCorners = made != nullptr;
    std::optional<StyleValue> templateText;
    if (made) {
        if (const TemplatePart* part = made->Part(QStringLiteral("PART_InputGestureText"))) {
            if (const TemplateValue* text = part->Find(QStringLiteral("Text")))
                templateText = text->Value;
        }
        if (const TemplatePart* part = made->Part(QStringLiteral("PART_ChevronPath"))) {
            if (const TemplateValue* data = part->Find(QStringLiteral("Data")); data && data->Value.IsResource())
                styled.ChevronGeometry = ThemeResolver::Instance().ResolveGeometry(menu, data->Value.ResourceKey);
        }
    }
    // A rule's text outranks the template's converter.
    if (const auto text = gesture.Find(QStringLiteral("Text"), templateText)) {
        if (templateText && text->IsResource() && text->ResourceKey == templateText->ResourceKey)
            styled.GestureConverterKey = text->ResourceKey;
        else
            styled.GestureText = text->Literal;
    }
    styled.GestureForeground = gestureRead.Brush("Foreground");
    styled.GestureFontSize = gestureRead.Number("FontSize");
    styled.GestureMargin = gestureRead.Thickness("Margin").left();
    styled.GestureOpacity = gestureRead.Number("Opacity").value_or(1);
    styled.ChevronFill = chevronRead.Brush("Fill");
    styled.ChevronAlignment = AlignmentOr(chevronRead.Number("HorizontalAlignment"), Qt::AlignLeft);
    return styled;
}

std::optional<MenuSeparatorLook> ResolveSeparator(const QMenu* menu);

constexpr const char* CacheProperty = "oztMenuLooks";

// A menu's resolved item looks by classes and states: a menu paints the
// same few looks over and over. Dropped when the rules, the variant or the
// menu's own look change, and whenever the menu opens.
class MenuLookCache : public QObject
{
public:
    explicit MenuLookCache(QMenu* menu)
        : QObject(menu)
    {
        connect(&ThemeStyles::Application(), &ThemeStyles::Changed, this, &MenuLookCache::Clear);
        connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, this, &MenuLookCache::Clear);
    }

    static MenuLookCache* Of(const QMenu* menu, bool create)
    {
        auto* cache = static_cast<MenuLookCache*>(menu->property(CacheProperty).value<QObject*>());
        if (cache == nullptr && create) {
            auto* owner = const_cast<QMenu*>(menu);
            cache = new MenuLookCache(owner);
            owner->setProperty(CacheProperty, QVariant::fromValue(static_cast<QObject*>(cache)));
        }
        return cache;
    }

    const StyledItem& Item(const QMenu* menu, const QStringList& classes, const QStringList& states)
    {
        const QString key = classes.join(QLatin1Char(' ')) + QLatin1Char('|') + states.join(QLatin1Char(' '));
        auto it = m_items.find(key);
        if (it == m_items.end())
            it = m_items.insert(key, Resolve(menu, classes, states));
        return *it;
    }

    const std::optional<MenuPanelLook>& Panel(const QMenu* menu)
    {
        if (!m_panel)
            m_panel = ResolvePanel(menu);
        return *m_panel;
    }

    const std::optional<MenuSeparatorLook>& Separator(const QMenu* menu)
    {
        if (!m_separator)
            m_separator = ResolveSeparator(menu);
        return *m_separator;
    }

    void Clear()
    {
        m_items.clear();
        m_panel.reset();
        m_separator.reset();
    }

private:
    QHash<QString, StyledItem> m_items;
    std::optional<std::optional<MenuPanelLook>> m_panel;
    std::optional<std::optional<MenuSeparatorLook>> m_separator;
};

} // namespace

void ForgetMenuLooks(const QMenu* menu)
{
    if (MenuLookCache* cache = MenuLookCache::Of(menu, false))
        cache->Clear();
}

MenuItemLook MenuItemLook::Of(const QMenu* menu, const QAction* action, const QStyleOptionMenuItem& option)
{
    const QStringList classes =
        action != nullptr ? action->property(StyleElement::ClassProperty).toStringList() : QStringList();
    const StyledItem& styled = MenuLookCache::Of(menu, true)->Item(menu, classes, ItemStates(menu, action, option));

    MenuItemLook look;
    look.Margin = styled.Margin;
    look.Padding = styled.Padding;
    look.MinHeight = styled.MinHeight;
    look.Radius = styled.Radius;
    look.Opacity = styled.Opacity;
    look.Font = styled.FontFrom(option.font);
    const QBrush foreground = styled.Foreground.value_or(option.palette.brush(QPalette::Text));
    look.Foreground = foreground;
    look.Background = styled.Background;
    look.HeaderForeground = styled.HeaderForeground.value_or(foreground);
    look.HeaderAlignment = styled.HeaderAlignment;
    look.HeaderSpansGesture = styled.HeaderSpansGesture;
    look.IconMargin = styled.IconMargin;
    look.ContinuousCorners = styled.ContinuousCorners;
    look.ChevronGeometry = styled.ChevronGeometry;
    if (!styled.GestureConverterKey.isEmpty()) {
        const auto converter = ThemeResolver::Instance().ResolveConverter(menu, styled.GestureConverterKey);
        if (converter && action != nullptr)
            look.Gesture = converter->Convert(action->shortcut());
        else if (option.menuItemType != QStyleOptionMenuItem::SubMenu)
            look.Gesture = QtShortcutText(option);
    } else if (styled.GestureText) {
        // A shortcut the action keeps out of its menu stays hidden; without
        // the action (while the menu measures) Qt's text stands in.
        const QString qtText = QtShortcutText(option);
        if (!MenuGestureConverter::IsBinding(*styled.GestureText))
            look.Gesture = styled.GestureText->toString();
        else if (!qtText.isEmpty()) {
            // An item may carry its shortcut text in its own text, after a tab.
            const QString converted = action != nullptr ? MenuGestureConverter::Convert(action->shortcut()) : QString();
            look.Gesture = converted.isEmpty() ? qtText : converted;
        }
    } else if (option.menuItemType != QStyleOptionMenuItem::SubMenu) {
        look.Gesture = QtShortcutText(option);
    }
    look.GestureForeground = styled.GestureForeground.value_or(foreground);
    look.GestureFontSize = styled.GestureFontSize.value_or(look.Font.pixelSize());
    look.GestureMargin = styled.GestureMargin;
    look.GestureOpacity = styled.GestureOpacity;
    look.ChevronFill = styled.ChevronFill.value_or(foreground);
    look.ChevronAlignment = styled.ChevronAlignment;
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
    return MenuLookCache::Of(menu, true)->Separator(menu);
}

std::optional<MenuPanelLook> MenuPanelLook::Of(const QMenu* menu)
{
    return MenuLookCache::Of(menu, true)->Panel(menu);
}

namespace {

std::optional<MenuSeparatorLook> ResolveSeparator(const QMenu* menu)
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

} // namespace

} // namespace Ostrane::Themes
