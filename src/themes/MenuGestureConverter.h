#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Ostrane::Themes {

// Stands in a style rule for the text a menu item's shortcut gives.
struct MenuGestureBinding
{
    bool operator==(const MenuGestureBinding&) const = default;
};

// The shortcut text a menu shows beside an item, in the wording of the
// built-in shortcuts ("Ctrl+Shift+S"). One way only.
class MenuGestureConverter
{
public:
    MenuGestureConverter() = delete;

    // A QKeySequence (its first chord) gives its modifiers and key in the
    // shortcut file's numbering, formatted; anything else gives "".
    static QString Convert(const QVariant& value);

    // The style value that reads an item's shortcut through Convert.
    static QVariant Binding();
    static bool IsBinding(const QVariant& value);
};

} // namespace Ostrane::Themes

Q_DECLARE_METATYPE(Ostrane::Themes::MenuGestureBinding)
