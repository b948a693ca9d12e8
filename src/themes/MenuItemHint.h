#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>

#include <optional>

class QAction;

namespace Ostrane::Themes {

// A second line under a menu item's header: the program's menus then paint
// the header in its own font and brush with the hint below it. Brushes are
// theme keys resolved at paint time, so a variant switch recolours them.
struct MenuItemHint
{
    QString Text;
    QFont HeaderFont;
    QString HeaderBrushKey;
    QFont HintFont;
    QString HintBrushKey;

    static void Attach(QAction& action, const MenuItemHint& hint);
    static std::optional<MenuItemHint> Of(const QAction* action);
};

} // namespace Ostrane::Themes

Q_DECLARE_METATYPE(Ostrane::Themes::MenuItemHint)
