#include "themes/MenuItemHint.h"

#include <QAction>
#include <QVariant>

namespace Ostrane::Themes {

namespace {

constexpr char Property[] = "menuItemHint";

} // namespace

void MenuItemHint::Attach(QAction& action, const MenuItemHint& hint)
{
    action.setProperty(Property, QVariant::fromValue(hint));
}

std::optional<MenuItemHint> MenuItemHint::Of(const QAction* action)
{
    if (action == nullptr)
        return std::nullopt;
    const QVariant value = action->property(Property);
    if (!value.canConvert<MenuItemHint>())
        return std::nullopt;
    return value.value<MenuItemHint>();
}

} // namespace Ostrane::Themes
