#pragma once

#include <QStringList>

class QWidget;

namespace Ostrane::Controls {

// Makes the menu that shows a widget (its first item, hosted by a widget
// action) a flyout (type key "MenuFlyoutPresenter") with extra style
// classes such as "compact" or "centered".
class MenuFlyoutPresenterStyle
{
public:
    MenuFlyoutPresenterStyle() = delete;

    // Whenever the anchor is shown, its nearest QMenu ancestor gets each
    // class it lacks; without a menu ancestor nothing changes.
    static void Attach(QWidget* anchor, const QStringList& classNames);
};

} // namespace Ostrane::Controls
