#include "themes/OztStyle.h"

#include "platform/windows/WindowHelper.h"
#include "themes/ComboBoxLook.h"
#include "themes/ListItemLook.h"
#include "themes/MenuLook.h"
#include "themes/OwnThreadPaint.h"
#include "themes/OztMenuPainter.h"
#include "themes/ScrollBarLook.h"
#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionViewItem>

#include <optional>

namespace Ostrane::Themes {

namespace {

const QListView* StyledListBox(const QWidget* widget)
{
    return ListItemLook::StyledListBox(widget);
}

std::optional<ListItemLook> LookOf(const QStyleOption& option, const QWidget* widget)
{
    return ListItemLook::Of(option, widget);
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

void RepaintOnVariantSwitch(QWidget* widget, QWidget* target)
{
    if (widget->property(kFollowsVariant).toBool())
        return;
    widget->setProperty(kFollowsVariant, true);
    QObject::connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, widget,
                     [target] { target->update(); });
}

const QMenu* StyledMenu(const QWidget* widget, std::optional<MenuPanelLook>* look = nullptr)
{
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (menu == nullptr)
        return nullptr;
    std::optional<MenuPanelLook> found = MenuPanelLook::Of(menu);
    if (!found)
        return nullptr;
    if (look != nullptr)
        *look = std::move(found);
    return menu;
}

// An opaque rounded menu (no compositor to blend it) is cut to its outline
// with an X Shape mask, so what lies outside the corners is the screen.
void ShapeToOutline(QMenu& menu)
{
    if (menu.testAttribute(Qt::WA_TranslucentBackground))
        return;
    std::optional<MenuPanelLook> look;
    if (StyledMenu(&menu, &look) == nullptr || look->Radius <= 0) {
        if (!menu.mask().isEmpty())
            menu.clearMask();
        return;
    }
    const QPainterPath outline = OztMenuPainter::PanelOutline(*look, QRectF(menu.rect()));
    menu.setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

const QScrollBar* ScrollBarOf(const QWidget* widget)
{
    return qobject_cast<const QScrollBar*>(widget);
}

const QComboBox* ComboBoxOf(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget);
}

// The thumb's length and place along the groove, as Qt's own styles give.
QRect ThumbRect(const QStyleOptionSlider& bar, const QRect& groove, int minimumLength)
{
    const bool vertical = bar.orientation == Qt::Vertical;
    const int length = vertical ? groove.height() : groove.width();
    const int range = bar.maximum - bar.minimum;
    int thumb = length;
    if (range > 0) {
        thumb = int(qint64(bar.pageStep) * length / (qint64(range) + bar.pageStep));
        thumb = qBound(qMin(minimumLength, length), thumb, length);
    }
    const int offset =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb, bar.upsideDown);
    return vertical ? QRect(groove.left(), groove.top() + offset, groove.width(), thumb)
                    : QRect(groove.left() + offset, groove.top(), thumb, groove.height());
}

void DrawComboBoxItem(const ComboBoxItemLook& look, const QStyleOptionMenuItem& item, QPainter& painter,
                      const QStyle& style, const QWidget* widget)
{
    const QRectF row = Inset(item.rect, look.Margin);
    if (look.Background.style() != Qt::NoBrush && look.Background.color().alpha() != 0) {
        QPainterPath outline;
        outline.addRoundedRect(row, look.Radius, look.Radius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, look.Background);
        painter.restore();
    }
    const QRect content = Inset(row, look.Padding).toAlignedRect();
    QPalette palette = item.palette;
    if (look.Foreground)
        palette.setBrush(QPalette::Text, *look.Foreground);
    style.drawItemText(&painter, content, Qt::AlignLeft | Qt::AlignVCenter, palette, item.state & QStyle::State_Enabled,
                       item.text, QPalette::Text);
    Q_UNUSED(widget);
}

} // namespace

OztStyle::OztStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void OztStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && StyledMenu(menu) != nullptr) {
        // The panel's corners are rounded: what lies outside them shows a compositor blends the window.
        // through where a compositor blends the window; without one the
        // window is cut to the outline (ShapeToOutline).
        if (Platform::WindowHelper::HasCompositor())
            menu->setAttribute(Qt::WA_TranslucentBackground);
        RepaintOnVariantSwitch(menu, menu);
    }
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menu->installEventFilter(this);
        return;
    }
    if (auto* bar = qobject_cast<QScrollBar*>(widget); bar != nullptr && ScrollBarLook::Of(bar)) {
        bar->setAttribute(Qt::WA_Hover);
        RepaintOnVariantSwitch(bar, bar);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && ComboBoxLook::Of(combo, false)) {
        combo->setAttribute(Qt::WA_Hover);
        RepaintOnVariantSwitch(combo, combo);
        return;
    }
    auto* view = qobject_cast<QListView*>(widget);
    if (view == nullptr || StyledListBox(view) == nullptr)
        return;
    const StyleMatches matches = ThemeStyles::MatchFor(StyleElement::Of(view));
    if (matches.IsEmpty())
        return;
    // Hover is what lights a row.
    view->viewport()->setAttribute(Qt::WA_Hover);
    m_rowLooks.Watch(*view);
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

void OztStyle::unpolish(QWidget* widget)
{
    if (qobject_cast<QMenu*>(widget) != nullptr)
        widget->removeEventFilter(this);
    if (auto* view = qobject_cast<QListView*>(widget))
        m_rowLooks.Forget(*view);
    QProxyStyle::unpolish(widget);
}

bool OztStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        ForgetMenuLooks(static_cast<QMenu*>(watched));
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        ShapeToOutline(*static_cast<QMenu*>(watched));
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == StyleElement::ClassProperty || name == StyleElement::TypeKeyProperty) {
            ForgetMenuLooks(static_cast<QMenu*>(watched));
            QEvent restyle(QEvent::StyleChange);
            QCoreApplication::sendEvent(watched, &restyle);
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

void OztStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // A styled list box paints its rows itself, in drawControl.
    if (element == PE_PanelItemViewItem && m_rowLooks.Of(*option, widget, painter))
        return;
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        std::optional<MenuPanelLook> look;
        if (StyledMenu(widget, &look) != nullptr) {
            // The panel paints its border with its fill.
            if (element == PE_PanelMenu)
                OztMenuPainter::DrawPanel(*look, widget->rect(), *painter);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OztStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    if (element == CE_MenuItem || element == CE_MenuEmptyArea) {
        const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (const QMenu* menu = StyledMenu(widget); menu != nullptr && menuItem != nullptr) {
            if (element == CE_MenuItem)
                OztMenuPainter::DrawItem(*menu, *menuItem, *painter);
            return;
        }
        // A combo box's list paints its items as menu items.
        if (const QComboBox* combo = ComboBoxOf(widget); combo != nullptr && menuItem != nullptr) {
            const bool selected = menuItem->state & (State_Selected | State_MouseOver);
            if (const auto itemLook = ComboBoxItemLook::Of(combo, selected)) {
                DrawComboBoxItem(*itemLook, *menuItem, *painter, *this, widget);
                return;
            }
        }
    }
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    const std::optional<ListItemLook> look =
        element == CE_ItemViewItem && item != nullptr ? m_rowLooks.Of(*option, widget, painter) : std::nullopt;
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
    if (type == CT_MenuItem) {
        const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        std::optional<MenuPanelLook> panel;
        if (const QMenu* menu = StyledMenu(widget, &panel); menu != nullptr && menuItem != nullptr)
            return OztMenuPainter::ItemSize(*menu, *panel, *menuItem);
        if (const QComboBox* combo = ComboBoxOf(widget); combo != nullptr && menuItem != nullptr) {
            if (const auto itemLook = ComboBoxItemLook::Of(combo, false)) {
                const QMarginsF around = itemLook->Margin + itemLook->Padding;
                const QSize text = menuItem->fontMetrics.size(Qt::TextSingleLine, menuItem->text);
                return QSizeF(text.width() + around.left() + around.right(),
                              text.height() + around.top() + around.bottom())
                    .toSize();
            }
        }
    }
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ComboBox) {
        if (const QComboBox* combo = ComboBoxOf(widget)) {
            if (const auto look = ComboBoxLook::Of(combo, false))
                result.setHeight(qMax(result.height(), qCeil(look->MinHeight)));
        }
        return result;
    }
    if (type != CT_ItemViewItem)
        return result;
    if (const std::optional<ListItemLook> look = LookOf(*option, widget)) {
        const QMarginsF around = look->Margin + look->Padding;
        result += QSizeF(around.left() + around.right(), around.top() + around.bottom()).toSize();
    }
    return result;
}

int OztStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin: {
        std::optional<MenuPanelLook> look;
        if (StyledMenu(widget, &look) != nullptr)
            return qRound(metric == PM_MenuPanelWidth ? look->BorderThickness : look->Padding);
        break;
    }
    case PM_ScrollBarExtent:
        if (const auto extent = ScrollBarLook::ExtentOf(ScrollBarOf(widget)))
            return qRound(*extent);
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int OztStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter && widget != nullptr) {
        if (const QString mask = widget->property(PasswordCharProperty).toString(); !mask.isEmpty())
            return mask.front().unicode();
    }
    // Items of a styled combo box are drawn as menu items, which this style paints.
    if (hint == SH_ComboBox_Popup) {
        if (const QComboBox* combo = ComboBoxOf(widget); combo != nullptr && ComboBoxItemLook::Of(combo, false))
            return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect OztStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || !ScrollBarLook::ExtentOf(ScrollBarOf(widget)))
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // No arrows: the groove is the whole bar.
    const QRect groove = bar->rect;
    const QRect thumb = ThumbRect(*bar, groove, pixelMetric(PM_ScrollBarSliderMin, bar, widget));
    const bool vertical = bar->orientation == Qt::Vertical;
    switch (subControl) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarSubPage:
        return vertical ? QRect(groove.topLeft(), QPoint(groove.right(), thumb.top() - 1))
                        : QRect(groove.topLeft(), QPoint(thumb.left() - 1, groove.bottom()));
    case SC_ScrollBarAddPage:
        return vertical ? QRect(QPoint(groove.left(), thumb.bottom() + 1), groove.bottomRight())
                        : QRect(QPoint(thumb.right() + 1, groove.top()), groove.bottomRight());
    default:
        return {};
    }
}

void OztStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        bar != nullptr && control == CC_ScrollBar) {
        const bool thumbHovered = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
        if (const auto look = ScrollBarLook::Of(ScrollBarOf(widget), thumbHovered)) {
            const QRectF thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
            const QBrush fill = look->ThumbBackground.value_or(
                ThemeResolver::Instance().BrushColorOr(widget, QStringLiteral("OztTextMutedBrush"), Qt::gray));
            QPainterPath outline;
            outline.addRoundedRect(thumb.adjusted(1, 1, -1, -1), look->ThumbRadius, look->ThumbRadius);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setOpacity(painter->opacity() * look->ThumbOpacity);
            painter->fillPath(outline, fill);
            painter->restore();
            return;
        }
    }
    if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        combo != nullptr && control == CC_ComboBox) {
        if (const auto look = ComboBoxLook::Of(ComboBoxOf(widget), combo->state & State_MouseOver)) {
            const QRectF outer = QRectF(combo->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(look->BorderThickness > 0 ? QPen(look->BorderBrush, look->BorderThickness) : Qt::NoPen);
            painter->setBrush(look->Background);
            // The pill's outline and fill stay off the thread pool.
            OwnThreadPaint::Run(*painter, QRectF(combo->rect),
                                [&] { painter->drawRoundedRect(outer, look->Radius, look->Radius); });
            painter->restore();
            QStyleOptionComboBox arrow(*combo);
            arrow.rect = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace Ostrane::Themes
