#include "app/tray/ThemeResourceLookup.h"

#include "base/logging/AppLogger.h"
#include "themes/ThemeResolver.h"

namespace Ostrane::App {

using Core::AppLogger;
using Themes::ThemeResolver;

std::optional<QBrush> ThemeResourceLookup::ResolveThemeBrush(const QString& key)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    std::optional<QBrush> brush = resolver.ResolveBrush(key, resolver.ActualVariant());
    if (!brush)
        AppLogger::Warn(QStringLiteral("App.ResolveThemeBrush: 未能解析主题资源 ") + key);
    return brush;
}

std::optional<QColor> ThemeResourceLookup::ResolveThemeColor(const QString& key)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    std::optional<QColor> color = resolver.ResolveColor(key, resolver.ActualVariant());
    if (!color)
        AppLogger::Warn(QStringLiteral("App.ResolveThemeColor: 未能解析主题资源 ") + key);
    return color;
}

std::optional<QColor> ThemeResourceLookup::ResolveGdiColor(const QString& key)
{
    const std::optional<QColor> color = ResolveThemeColor(key);
    if (!color)
        return std::nullopt;
    return QColor::fromRgba(color->rgba());
}

} // namespace Ostrane::App
