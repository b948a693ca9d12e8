#include "themes/ApplicationPalette.h"

#include "platform/appearance/SystemColorScheme.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <functional>
#include <utility>

namespace Ostrane::Themes {

namespace {

// The palette roles stock widgets paint with and the brush keys they show.
const std::pair<QPalette::ColorRole, const char*> ThemedRoles[] = {
    {QPalette::Window, "OztBackgroundBrush"},
    {QPalette::WindowText, "OztTextPrimaryBrush"},
    {QPalette::Base, "OztInputBgBrush"},
    {QPalette::AlternateBase, "OztRowBgBrush"},
    {QPalette::Text, "OztTextPrimaryBrush"},
    {QPalette::Button, "OztCardFillBrush"},
    {QPalette::ButtonText, "OztTextPrimaryBrush"},
    {QPalette::PlaceholderText, "OztTextTertiaryBrush"},
    {QPalette::Mid, "OztBorderBrush"},
    {QPalette::ToolTipBase, "OztTooltipBgBrush"},
    {QPalette::ToolTipText, "OztTooltipFgBrush"},
};

QPalette WithRoles(QPalette palette, const std::function<std::optional<QBrush>(const QString&)>& brushOf,
                   const std::optional<QColor>& accent)
{
    for (const auto& [role, key] : ThemedRoles) {
        if (const auto brush = brushOf(QString::fromLatin1(key)))
            palette.setColor(role, brush->color());
    }
    if (accent)
        palette.setColor(QPalette::Highlight, *accent);
    return palette;
}

} // namespace

void ApplicationPalette::Follow()
{
    static bool following = false;
    ThemeResolver& resolver = ThemeResolver::Instance();
    if (!following) {
        following = true;
        // Following the desktop must read its palette, not this one.
        Platform::SystemColorScheme::KeepDesktopPalette();
        QObject::connect(&resolver, &ThemeResolver::ActualVariantChanged, qApp, &ApplicationPalette::Apply);
    }
    Apply(resolver.ActualVariant());
}

void ApplicationPalette::Apply(ThemeVariant variant)
{
    Platform::SystemColorScheme::KeepDesktopPalette();
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto brushOf = [&](const QString& key) { return resolver.ResolveBrush(key, variant); };
    const auto accent = resolver.ResolveColor(QStringLiteral("SystemAccentColor"), variant);
    QApplication::setPalette(WithRoles(QApplication::palette(), brushOf, accent));
    // Tooltips keep a palette of their own, from the toolkit's tooltip keys.
    QPalette tooltip = QToolTip::palette();
    if (const auto background = resolver.ResolveBrush(QStringLiteral("ToolTipBackground"), variant))
        tooltip.setColor(QPalette::ToolTipBase, background->color());
    if (const auto foreground = resolver.ResolveBrush(QStringLiteral("ToolTipForeground"), variant))
        tooltip.setColor(QPalette::ToolTipText, foreground->color());
    QToolTip::setPalette(tooltip);
}

QPalette ApplicationPalette::Themed(const QWidget* from, QPalette base)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto brushOf = [&](const QString& key) { return resolver.ResolveBrush(from, key); };
    return WithRoles(std::move(base), brushOf, resolver.ResolveColor(from, QStringLiteral("SystemAccentColor")));
}

void ApplicationPalette::FollowIn(QWidget* window)
{
    const auto apply = [window] { window->setPalette(Themed(window, window->palette())); };
    apply();
    QObject::connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, window, apply);
}

} // namespace Ostrane::Themes
