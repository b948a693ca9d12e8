#include "themes/ApplicationPalette.h"

#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

namespace Ostrane::Themes {

void ApplicationPalette::Follow()
{
    static bool following = false;
    ThemeResolver& resolver = ThemeResolver::Instance();
    if (!following) {
        following = true;
        QObject::connect(&resolver, &ThemeResolver::ActualVariantChanged, qApp, &ApplicationPalette::Apply);
    }
    Apply(resolver.ActualVariant());
}

void ApplicationPalette::Apply(ThemeVariant variant)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto background = resolver.ResolveBrush(QStringLiteral("ToolTipBackground"), variant);
    const auto foreground = resolver.ResolveBrush(QStringLiteral("ToolTipForeground"), variant);
    const auto withTooltip = [&](QPalette palette) {
        if (background)
            palette.setColor(QPalette::ToolTipBase, background->color());
        if (foreground)
            palette.setColor(QPalette::ToolTipText, foreground->color());
        return palette;
    };
    QPalette palette = withTooltip(QApplication::palette());
    if (const auto accent = resolver.ResolveColor(QStringLiteral("SystemAccentColor"), variant))
        palette.setColor(QPalette::Highlight, *accent);
    QApplication::setPalette(palette);
    // Tooltips keep a palette of their own.
    QToolTip::setPalette(withTooltip(QToolTip::palette()));
}

} // namespace Ostrane::Themes
