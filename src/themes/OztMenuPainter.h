#pragma once

#include <QPainterPath>
#include <QRect>
#include <QSize>

class QMenu;
class QPainter;
class QStyleOptionMenuItem;

namespace Ostrane::Themes {

struct MenuPanelLook;

// Paints menus from their rules: the rounded panel with its border, the
// items with their header, shortcut text, check mark or icon and submenu
// chevron, and the separators.
class OztMenuPainter
{
public:
    OztMenuPainter() = delete;

    static void DrawPanel(const MenuPanelLook& look, const QRect& rect, QPainter& painter);
    // The panel's outer outline in rect: continuous corners or circular.
    static QPainterPath PanelOutline(const MenuPanelLook& look, const QRectF& rect);
    static void DrawItem(const QMenu& menu, const QStyleOptionMenuItem& option, QPainter& painter);
    static QSize ItemSize(const QMenu& menu, const MenuPanelLook& panel, const QStyleOptionMenuItem& option);

private:
    static void DrawContinuousPanel(const MenuPanelLook& look, const QRect& rect, QPainter& painter);
};

} // namespace Ostrane::Themes
