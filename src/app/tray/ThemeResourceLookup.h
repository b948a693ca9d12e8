#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

#include <optional>

namespace Ostrane::App {

// The shell's theme look-ups for windows that have no widget to start from:
// the application's resources for its actual variant. A key that is missing
// or of another kind logs a warning and gives none. UI thread only.
class ThemeResourceLookup
{
public:
    ThemeResourceLookup() = delete;

    static std::optional<QBrush> ResolveThemeBrush(const QString& key);
    static std::optional<QColor> ResolveThemeColor(const QString& key);
    // The resolved colour as one 32-bit ARGB value, alpha kept.
    static std::optional<QColor> ResolveGdiColor(const QString& key);
};

} // namespace Ostrane::App
