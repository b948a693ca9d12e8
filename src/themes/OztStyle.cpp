#include "themes/OztStyle.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionViewItem>

#include <optional>

namespace Ostrane::Themes {

namespace {

// How the rules draw one item of a styled list box.
struct ListItemLook
{
    QMarginsF Margin;
    QMarginsF Padding;
    double Radius = 0;
    QBrush Background;
    std::optional<QBrush> Foreground;
};

QStringList ItemStates(const QStyleOption& option)
{
    QStringList states;
    if (option.state & QStyle::State_MouseOver)
        states << QStringLiteral("pointerover");
    if (option.state & QStyle::State_Selected)
        states << QStringLiteral("selected");
    if (!(option.state & QStyle::State_Enabled))
        states << QStringLiteral("disabled");
    if (option.state & QStyle::State_HasFocus)
        states << QStringLiteral("focus");
    return states;
}

const QListView* StyledListBox(const QWidget* widget)
{
    const auto* view = qobject_cast<const QListView*>(widget);
    if (view == nullptr || StyleElement::TypeKeyOf(view) != QStringLiteral("ListBox"))
        return nullptr;
    return view;
}

// None when no rule reaches the list's items, so the list stays Fusion's.
std::optional<ListItemLook> LookOf(const QStyleOption& option, const QWidget* widget)
{
    const QListView* view = StyledListBox(widget);
    if (view == nullptr)
        return std::nullopt;
    const StyleElement list = StyleElement::Of(view);
    StyleElement item;
    item.TypeKey = QStringLiteral("ListBoxItem");
    item.States = ItemStates(option);
    item.Widget = view;
    item.Parent = &list;
    const StyleMatches itemMatches = ThemeStyles::MatchFor(item);
    if (itemMatches.IsEmpty())
        return std::nullopt;

    StyleElement presenter;
    presenter.TypeKey = QStringLiteral("ContentPresenter");
    presenter.Name = QStringLiteral("PART_ContentPresenter");
    presenter.Widget = view;
    presenter.Parent = &item;
    presenter.IsTemplatePart = true;
    const StyleMatches presenterMatches = ThemeStyles::MatchFor(presenter);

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
    // The presenter takes the item's background unless a rule of its own says otherwise.
    look.Background =
        brush(presenterMatches.Find(QStringLiteral("Background"), itemMatches.Find(QStringLiteral("Background"))))
            .value_or(QBrush(Qt::transparent));
    look.Foreground =
        brush(presenterMatches.Find(QStringLiteral("Foreground"), itemMatches.Find(QStringLiteral("Foreground"))));
    return look;
}

// Set on a list that repaints on a variant switch; polish may come again.
constexpr const char* kFollowsVariant = "oztStyleFollowsVariant";

// A frame's contents margins are its frame width, reset on every style
// change, so the list's padding goes between the frame and the viewport.
struct ViewportMarginsAccess : QAbstractScrollArea
{
    using QAbstractScrollArea::setViewportMargins;
};

void SetViewportMargins(QAbstractScrollArea& area, const QMargins& margins)
{
    void (QAbstractScrollArea::*set)(const QMargins&) = &ViewportMarginsAccess::setViewportMargins;
    (area.*set)(margins);
}

QRectF Inset(const QRectF& rect, const QMarginsF& margins)
{
    return rect.marginsRemoved(margins);
}

} // namespace

OztStyle::OztStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void OztStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    auto* view = qobject_cast<QListView*>(widget);
    if (view == nullptr || StyledListBox(view) == nullptr)
        return;
    const StyleMatches matches = ThemeStyles::MatchFor(StyleElement::Of(view));
    if (matches.IsEmpty())
        return;
    // Hover is what lights a row.
    view->viewport()->setAttribute(Qt::WA_Hover);
    if (const auto border = matches.Find(QStringLiteral("BorderThickness")); border && NumberValue(*border) == 0.0)
        view->setFrameShape(QFrame::NoFrame);
    if (const auto padding = matches.Find(QStringLiteral("Padding"))) {
        if (const auto margins = ResolveThicknessValue(*padding, view))
            SetViewportMargins(*view, margins->toMargins());
    }
    if (const auto background = matches.Find(QStringLiteral("Background"))) {
        const QBrush brush = ResolveBrushValue(*background, view).value_or(QBrush());
        if (brush.style() != Qt::NoBrush && brush.color().alpha() == 0) {
            view->setAutoFillBackground(false);
            view->viewport()->setAutoFillBackground(false);
        }
    }
    if (!view->property(kFollowsVariant).toBool()) {
        view->setProperty(kFollowsVariant, true);
        connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, view,
                [view] { view->viewport()->update(); });
    }
}

void OztStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // A styled list box paints its rows itself, in drawControl.
    if (element == PE_PanelItemViewItem && LookOf(*option, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OztStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    const std::optional<ListItemLook> look =
        element == CE_ItemViewItem && item != nullptr ? LookOf(*option, widget) : std::nullopt;
    if (!look) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRectF row = Inset(option->rect, look->Margin);
    if (look->Background.style() != Qt::NoBrush && look->Background.color().alpha() != 0) {
        QPainterPath outline;
        outline.addRoundedRect(row, look->Radius, look->Radius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(outline, look->Background);
        painter->restore();
    }
    QStyleOptionViewItem content(*item);
    content.rect = Inset(row, look->Padding).toAlignedRect();
    content.state &= ~(State_Selected | State_MouseOver | State_HasFocus);
    content.backgroundBrush = QBrush();
    if (look->Foreground)
        content.palette.setBrush(QPalette::Text, *look->Foreground);
    QProxyStyle::drawControl(element, &content, painter, widget);
}

QSize OztStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_ItemViewItem)
        return result;
    if (const std::optional<ListItemLook> look = LookOf(*option, widget)) {
        const QMarginsF around = look->Margin + look->Padding;
        result += QSizeF(around.left() + around.right(), around.top() + around.bottom()).toSize();
    }
    return result;
}

} // namespace Ostrane::Themes
