#pragma once

#include "themes/BoxShadow.h"
#include "themes/CornerRadius.h"
#include "themes/ThemeVariant.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace Ostrane::Themes {

// A colour with its value in each variant.
struct ThemeColor
{
    QColor Light;
    QColor Dark;

    QColor For(ThemeVariant variant) const { return variant == ThemeVariant::Dark ? Dark : Light; }
};

// A solid brush whose colour is the named colour key of the active variant.
struct FollowingBrush
{
    QString ColorKey;
};

// A solid brush whose colour is the same in every variant.
struct FixedBrush
{
    QColor Color;
};

using ThemeEntry = std::variant<ThemeColor, FollowingBrush, Controls::CornerRadius, Controls::BoxShadows, FixedBrush>;

// One dictionary of theme resources by key. Colour keys live only in the
// application dictionary; the workspace dictionary redefines brushes over
// them.
class ThemeDictionary
{
public:
    static const ThemeDictionary& Application();
    static const ThemeDictionary& Workspace();
    // What the capture toolbar sheet redefines for the bars that include it.
    static const ThemeDictionary& Toolbar();

    std::optional<ThemeEntry> Find(const QString& key) const;

private:
    explicit ThemeDictionary(QHash<QString, ThemeEntry> entries);

    QHash<QString, ThemeEntry> m_entries;
};

} // namespace Ostrane::Themes
