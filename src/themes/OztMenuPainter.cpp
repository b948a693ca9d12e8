#include "themes/OztMenuPainter.h"

#include "themes/ContinuousCorners.h"
#include "themes/MenuItemHint.h"
#include "themes/MenuLook.h"
#include "themes/ThemeResolver.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>

namespace Ostrane::Themes {

namespace {

constexpr int MenuChevronWidth = 12;
constexpr int IconColumn = 16;

QString HeaderText(const QStyleOptionMenuItem& option)
{
    const qsizetype tab = option.text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? option.text : option.text.left(tab);
}

bool HasIconColumn(const QStyleOptionMenuItem& option)
{
    return option.maxIconWidth > 0 || option.menuHasCheckableItems;
}

QFont GestureFont(const MenuItemLook& look)
{
    QFont font = look.Font;
    if (look.GestureFontSize > 0)
        font.setPixelSize(qMax(1, qRound(look.GestureFontSize)));
    return font;
}

// The menu's shortcut column, as wide as its widest shortcut text.
int GestureWidth(const MenuItemLook& look, const QStyleOptionMenuItem& option)
{
    if (look.Gesture.isEmpty())
        return 0;
    return option.reservedShortcutWidth > 0 ? option.reservedShortcutWidth
                                            : QFontMetrics(GestureFont(look)).horizontalAdvance(look.Gesture);
}

// The action the option stands for: QMenu hands the style only the rect.
const QAction* ActionOf(const QMenu& menu, const QStyleOptionMenuItem& option)
{
    return menu.actionAt(option.rect.center());
}

// While the menu measures, the option's rect says nothing yet: the hinted
// action is the one whose text the option carries.
std::optional<MenuItemHint> HintForSize(const QMenu& menu, const QStyleOptionMenuItem& option)
{
    const QString header = HeaderText(option);
    for (const QAction* action : menu.actions()) {
        if (action->text() == header) {
            if (std::optional<MenuItemHint> hint = MenuItemHint::Of(action))
                return hint;
        }
    }
    return std::nullopt;
}

QBrush HintBrush(const QMenu& menu, const QString& key, const QBrush& fallback)
{
    return ThemeResolver::Instance().ResolveBrush(&menu, key).value_or(fallback);
}

int TwoLineHeight(const MenuItemHint& hint)
{
    return QFontMetrics(hint.HeaderFont).height() + QFontMetrics(hint.HintFont).height();
}

void DrawTwoLineHeader(const QMenu& menu, const MenuItemHint& hint, const MenuItemLook& look, const QRect& area,
                       const QString& header, QPainter& painter)
{
    const int headerHeight = QFontMetrics(hint.HeaderFont).height();
    const int top = area.top() + (area.height() - TwoLineHeight(hint)) / 2;
    const QRect headerLine(area.left(), top, area.width(), headerHeight);
    const QRect hintLine(area.left(), top + headerHeight, area.width(), QFontMetrics(hint.HintFont).height());
    painter.setFont(hint.HeaderFont);
    painter.setPen(QPen(HintBrush(menu, hint.HeaderBrushKey, look.HeaderForeground), 1));
    painter.drawText(headerLine, int(look.HeaderAlignment | Qt::AlignVCenter) | Qt::TextShowMnemonic, header);
    painter.setFont(hint.HintFont);
    painter.setPen(QPen(HintBrush(menu, hint.HintBrushKey, look.GestureForeground), 1));
    painter.drawText(hintLine, int(look.HeaderAlignment | Qt::AlignVCenter) | Qt::TextSingleLine, hint.Text);
}

void DrawCheckMark(QPainter& painter, const QRect& box, const QBrush& brush)
{
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
    mark.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.3);
    painter.setPen(QPen(brush, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
}

void DrawChevron(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QBrush& fill)
{
    const double w = 5, h = 9;
    const double x = alignment & Qt::AlignRight ? box.right() + 1 - w : box.left();
    const double y = box.center().y() - h / 2 + 0.5;
    QPainterPath chevron;
    chevron.moveTo(x, y);
    chevron.lineTo(x + w, y + h / 2);
    chevron.lineTo(x, y + h);
    chevron.lineTo(x + 1.2, y + h / 2);
    chevron.closeSubpath();
    painter.fillPath(chevron, fill);
}

// The template's chevron, stretched uniformly into an 8 by 16 box.
void DrawChevronGeometry(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QBrush& fill,
                         const QPainterPath& geometry)
{
    constexpr double BoxWidth = 8, BoxHeight = 16;
    const QRectF bounds = geometry.boundingRect();
    if (bounds.isEmpty())
        return;
    const double scale = qMin(BoxWidth / bounds.width(), BoxHeight / bounds.height());
    const double x = alignment & Qt::AlignRight ? box.right() + 1 - BoxWidth : box.left();
    const double y = box.center().y() + 0.5 - BoxHeight / 2;
    QTransform place;
    place.translate(x + (BoxWidth - bounds.width() * scale) / 2, y + (BoxHeight - bounds.height() * scale) / 2);
    place.scale(scale, scale);
    place.translate(-bounds.left(), -bounds.top());
    painter.fillPath(place.map(geometry), fill);
}

void DrawSeparator(const QMenu& menu, const QStyleOptionMenuItem& option, QPainter& painter)
{
    const std::optional<MenuSeparatorLook> look = MenuSeparatorLook::Of(&menu);
    if (!look)
        return;
    const QRectF box = QRectF(option.rect).marginsRemoved(look->Margin);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), look->Height), look->Background);
}

} // namespace

QPainterPath OztMenuPainter::PanelOutline(const MenuPanelLook& look, const QRectF& rect)
{
    if (look.ContinuousCorners)
        return Controls::ContinuousCorners::Create(rect, Controls::CornerRadius(look.Radius));
    QPainterPath outline;
    outline.addRoundedRect(rect, look.Radius, look.Radius);
    return outline;
}

void OztMenuPainter::DrawPanel(const MenuPanelLook& look, const QRect& rect, QPainter& painter)
{
    if (look.ContinuousCorners) {
        DrawContinuousPanel(look, rect, painter);
        return;
    }
    const bool bordered = look.BorderThickness > 0 && look.BorderBrush.style() != Qt::NoBrush;
    const int t = bordered ? qRound(look.BorderThickness) : 0;
    const int r = qMin(qCeil(look.Radius), qMin(rect.width(), rect.height()) / 2);
    const int w = rect.width(), h = rect.height();
    const QPoint o = rect.topLeft();
    // Straight parts as plain rectangles; only the four corners antialiased,
    // each a small rounded square clipped to its quarter.
    painter.fillRect(QRect(o + QPoint(r, t), QSize(w - 2 * r, h - 2 * t)), look.Background);
    painter.fillRect(QRect(o + QPoint(t, r), QSize(r - t, h - 2 * r)), look.Background);
    painter.fillRect(QRect(o + QPoint(w - r, r), QSize(r - t, h - 2 * r)), look.Background);
    if (t > 0) {
        painter.fillRect(QRect(o + QPoint(r, 0), QSize(w - 2 * r, t)), look.BorderBrush);
        painter.fillRect(QRect(o + QPoint(r, h - t), QSize(w - 2 * r, t)), look.BorderBrush);
        painter.fillRect(QRect(o + QPoint(0, r), QSize(t, h - 2 * r)), look.BorderBrush);
        painter.fillRect(QRect(o + QPoint(w - t, r), QSize(t, h - 2 * r)), look.BorderBrush);
    }
    if (r <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(t > 0 ? QPen(look.BorderBrush, t) : QPen(Qt::NoPen));
    painter.setBrush(look.Background);
    const double radius = qMax(0.0, look.Radius - t / 2.0);
    const QSizeF corner(2.0 * r + 2, 2.0 * r + 2);
    const QPoint quarters[] = {{0, 0}, {w - r, 0}, {0, h - r}, {w - r, h - r}};
    for (const QPoint& quarter : quarters) {
        painter.setClipRect(QRect(o + quarter, QSize(r, r)));
        const double x = quarter.x() == 0 ? t / 2.0 : w - t / 2.0 - corner.width();
        const double y = quarter.y() == 0 ? t / 2.0 : h - t / 2.0 - corner.height();
        painter.drawRoundedRect(QRectF(QPointF(o) + QPointF(x, y), corner), radius, radius);
    }
    painter.restore();
}

void OztMenuPainter::DrawContinuousPanel(const MenuPanelLook& look, const QRect& rect, QPainter& painter)
{
    const bool bordered = look.BorderThickness > 0 && look.BorderBrush.style() != Qt::NoBrush;
    const double t = bordered ? look.BorderThickness : 0.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = PanelOutline(look, QRectF(rect));
    if (bordered) {
        // The border is the ring between the outline and the same outline
        // inset by its width, as a continuous-corner border draws it.
        painter.fillPath(outer, look.BorderBrush);
        const QRectF inner = QRectF(rect).adjusted(t, t, -t, -t);
        MenuPanelLook inset = look;
        inset.Radius = qMax(0.0, look.Radius - t);
        painter.fillPath(PanelOutline(inset, inner), look.Background);
    } else {
        painter.fillPath(outer, look.Background);
    }
    painter.restore();
}

void OztMenuPainter::DrawItem(const QMenu& menu, const QStyleOptionMenuItem& option, QPainter& painter)
{
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        DrawSeparator(menu, option, painter);
        return;
    }
    const QAction* action = ActionOf(menu, option);
    const MenuItemLook look = MenuItemLook::Of(&menu, action, option);
    const bool submenu = option.menuItemType == QStyleOptionMenuItem::SubMenu;
    const MenuItemLayout layout =
        MenuItemLayout::Of(look, option.rect, HasIconColumn(option), GestureWidth(look, option), submenu);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * look.Opacity);
    if (look.Background.style() != Qt::NoBrush && look.Background.color().alpha() != 0) {
        QPainterPath row;
        if (look.ContinuousCorners)
            row = Controls::ContinuousCorners::Create(QRectF(layout.Row), Controls::CornerRadius(look.Radius));
        else
            row.addRoundedRect(QRectF(layout.Row), look.Radius, look.Radius);
        painter.fillPath(row, look.Background);
    }
    if (option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked) {
        DrawCheckMark(painter, layout.Icon, look.Foreground);
    } else if (!option.icon.isNull() && !layout.Icon.isEmpty()) {
        const QIcon::Mode mode = option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled;
        option.icon.paint(&painter, layout.Icon, Qt::AlignCenter, mode);
    }
    if (const std::optional<MenuItemHint> hint = MenuItemHint::Of(action)) {
        DrawTwoLineHeader(menu, *hint, look, layout.Header, HeaderText(option), painter);
    } else {
        painter.setFont(look.Font);
        painter.setPen(QPen(look.HeaderForeground, 1));
        painter.drawText(layout.Header, int(look.HeaderAlignment | Qt::AlignVCenter) | Qt::TextShowMnemonic,
                         HeaderText(option));
    }
    if (!look.Gesture.isEmpty()) {
        painter.save();
        painter.setOpacity(painter.opacity() * look.GestureOpacity);
        painter.setFont(GestureFont(look));
        painter.setPen(QPen(look.GestureForeground, 1));
        painter.drawText(layout.Gesture, Qt::AlignRight | Qt::AlignVCenter, look.Gesture);
        painter.restore();
    }
    if (submenu && look.ChevronGeometry)
        DrawChevronGeometry(painter, layout.Chevron, look.ChevronAlignment, look.ChevronFill, *look.ChevronGeometry);
    else if (submenu)
        DrawChevron(painter, layout.Chevron, look.ChevronAlignment, look.ChevronFill);
    painter.restore();
}

QSize OztMenuPainter::ItemSize(const QMenu& menu, const MenuPanelLook& panel, const QStyleOptionMenuItem& option)
{
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        const std::optional<MenuSeparatorLook> look = MenuSeparatorLook::Of(&menu);
        if (!look)
            return {};
        // An empty size would drop the row.
        return QSize(1, qRound(look->Height + look->Margin.top() + look->Margin.bottom()));
    }
    const MenuItemLook look = MenuItemLook::Of(&menu, ActionOf(menu, option), option);
    double width = look.Margin.left() + look.Margin.right() + look.Padding.left() + look.Padding.right();
    if (HasIconColumn(option))
        width += IconColumn + look.IconMargin;
    // The menu adds the widest shortcut text of its items to every row;
    // here goes only the space before it.
    const std::optional<MenuItemHint> hint = HintForSize(menu, option);
    if (hint)
        width += qMax(QFontMetrics(hint->HeaderFont).horizontalAdvance(HeaderText(option)),
                      QFontMetrics(hint->HintFont).horizontalAdvance(hint->Text));
    else
        width += QFontMetrics(look.Font).horizontalAdvance(HeaderText(option));
    if (!look.Gesture.isEmpty() && !look.HeaderSpansGesture)
        width += look.GestureMargin;
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu)
        width += MenuChevronWidth;
    const double inner = panel.MinWidth - 2 * (panel.BorderThickness + panel.Padding);
    const double text = hint ? TwoLineHeight(*hint) + look.Padding.top() + look.Padding.bottom()
                             : double(QFontMetrics(look.Font).height());
    const double height = qMax(look.MinHeight, text);
    return QSize(qCeil(qMax(width, inner)), qCeil(height + look.Margin.top() + look.Margin.bottom()));
}

} // namespace Ostrane::Themes
