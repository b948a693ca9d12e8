#include "themes/ThemeResolver.h"

#include "platform/appearance/SystemColorScheme.h"

#include <QWidget>

namespace Ostrane::Themes {

namespace {

const char* const ScopeProperty = "themeScope";
const char* const VariantProperty = "themeRequestedVariant";

} // namespace

ThemeResolver& ThemeResolver::Instance()
{
    static ThemeResolver resolver;
    return resolver;
}

void ThemeResolver::SetActualVariant(ThemeVariant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    emit ActualVariantChanged(variant);
}

ThemeVariant ThemeResolver::VariantOfThemeMode(const QString& themeMode)
{
    if (themeMode == QStringLiteral("浅色"))
        return ThemeVariant::Light;
    if (themeMode == QStringLiteral("暗色"))
        return ThemeVariant::Dark;
    return Platform::SystemColorScheme::PrefersDark() ? ThemeVariant::Dark : ThemeVariant::Light;
}

void ThemeResolver::SetScope(QWidget* widget, ThemeScope scope)
{
    widget->setProperty(ScopeProperty, static_cast<int>(scope));
}

ThemeScope ThemeResolver::ScopeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant scope = w->property(ScopeProperty);
        if (scope.isValid())
            return static_cast<ThemeScope>(scope.toInt());
    }
    return ThemeScope::Application;
}

void ThemeResolver::SetRequestedVariant(QWidget* widget, std::optional<ThemeVariant> variant)
{
    widget->setProperty(VariantProperty, variant ? QVariant(static_cast<int>(*variant)) : QVariant());
}

ThemeVariant ThemeResolver::VariantOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant variant = w->property(VariantProperty);
        if (variant.isValid())
            return static_cast<ThemeVariant>(variant.toInt());
    }
    return m_variant;
}

std::optional<ThemeEntry> ThemeResolver::Resolve(const QString& key, ThemeScope scope) const
{
    if (scope == ThemeScope::Workspace) {
        if (auto entry = ThemeDictionary::Workspace().Find(key))
            return entry;
    }
    if (scope == ThemeScope::Toolbar) {
        if (auto entry = ThemeDictionary::Toolbar().Find(key))
            return entry;
    }
    return ThemeDictionary::Application().Find(key);
}

std::optional<QColor> ThemeResolver::ResolveColor(const QString& key, ThemeVariant variant, ThemeScope scope) const
{
    const auto entry = Resolve(key, scope);
    if (!entry)
        return std::nullopt;
    if (const auto* color = std::get_if<ThemeColor>(&*entry))
        return color->For(variant);
    return std::nullopt;
}

std::optional<QBrush> ThemeResolver::ResolveBrush(const QString& key, ThemeVariant variant, ThemeScope scope) const
{
    const auto entry = Resolve(key, scope);
    if (!entry)
        return std::nullopt;
    if (const auto* fixed = std::get_if<FixedBrush>(&*entry))
        return QBrush(fixed->Color);
    if (const auto* brush = std::get_if<FollowingBrush>(&*entry)) {
        // Colour keys are application-wide in every scope.
        if (const auto color = ResolveColor(brush->ColorKey, variant, ThemeScope::Application))
            return QBrush(*color);
    }
    return std::nullopt;
}

std::optional<Controls::CornerRadius> ThemeResolver::ResolveCornerRadius(const QString& key, ThemeScope scope) const
{
    const auto entry = Resolve(key, scope);
    if (entry && std::holds_alternative<Controls::CornerRadius>(*entry))
        return std::get<Controls::CornerRadius>(*entry);
    return std::nullopt;
}

std::optional<Controls::BoxShadows> ThemeResolver::ResolveBoxShadows(const QString& key, ThemeScope scope) const
{
    const auto entry = Resolve(key, scope);
    if (entry && std::holds_alternative<Controls::BoxShadows>(*entry))
        return std::get<Controls::BoxShadows>(*entry);
    return std::nullopt;
}

std::optional<QColor> ThemeResolver::ResolveColor(const QWidget* from, const QString& key) const
{
    return ResolveColor(key, VariantOf(from), ScopeOf(from));
}

std::optional<QBrush> ThemeResolver::ResolveBrush(const QWidget* from, const QString& key) const
{
    return ResolveBrush(key, VariantOf(from), ScopeOf(from));
}

QColor ThemeResolver::BrushColorOr(const QWidget* from, const QString& key, const QColor& fallback) const
{
    const auto brush = ResolveBrush(from, key);
    return brush ? brush->color() : fallback;
}

} // namespace Ostrane::Themes
