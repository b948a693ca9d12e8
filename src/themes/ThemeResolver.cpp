#include "themes/ThemeResolver.h"

#include "platform/appearance/SystemColorScheme.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace Ostrane::Themes {

namespace {

// What a widget says about its own look. Most widgets say nothing and stay
// out of the table, so a walk up the ancestors costs one hash look-up per
// widget instead of a property search by name.
// A dictionary a widget includes: the scope's shared one, or a copy of its
// own.
struct Inclusion
{
    ThemeScope Scope = ThemeScope::Application;
    std::shared_ptr<const ThemeDictionary> Copy;

    const ThemeDictionary& Dictionary() const { return Copy ? *Copy : ThemeDictionary::Of(Scope); }
};

struct OwnLook
{
    QList<Inclusion> Included;
    std::optional<ThemeVariant> Requested;
};

QHash<const QWidget*, OwnLook>& OwnLooks()
{
    static QHash<const QWidget*, OwnLook> looks;
    return looks;
}

OwnLook& OwnLookOf(QWidget* widget)
{
    QHash<const QWidget*, OwnLook>& looks = OwnLooks();
    auto it = looks.find(widget);
    if (it == looks.end()) {
        it = looks.insert(widget, {});
        QObject::connect(widget, &QObject::destroyed, [widget] { OwnLooks().remove(widget); });
    }
    return *it;
}

const OwnLook* FindOwnLook(const QWidget* widget)
{
    const QHash<const QWidget*, OwnLook>& looks = OwnLooks();
    const auto it = looks.constFind(widget);
    return it == looks.constEnd() ? nullptr : &*it;
}

// The entry for key seen from a widget, walking out from it; the
// application's dictionary comes last. With variant given, the same walk
// sets it, when still unset, to the nearest requested one: a colour look-up
// walks the ancestors once, not twice.
std::pair<const ThemeDictionary*, const ThemeEntry*> FindFrom(const QWidget* from, const QString& key,
                                                              std::optional<ThemeVariant>* variant)
{
    std::pair<const ThemeDictionary*, const ThemeEntry*> found{nullptr, nullptr};
    for (const QWidget* w = from; w != nullptr; w = w->parentWidget()) {
        const OwnLook* look = FindOwnLook(w);
        if (!look)
            continue;
        if (variant && !*variant && look->Requested)
            *variant = look->Requested;
        for (auto it = look->Included.crbegin(); !found.second && it != look->Included.crend(); ++it) {
            const ThemeDictionary& dictionary = it->Dictionary();
            if (const ThemeEntry* entry = dictionary.Entry(key))
                found = {&dictionary, entry};
        }
        if (found.second && (!variant || *variant))
            return found;
    }
    if (found.second)
        return found;
    const ThemeDictionary& application = ThemeDictionary::Application();
    return {&application, application.Entry(key)};
}

template<typename T> std::optional<T> Holding(const ThemeEntry* entry)
{
    if (entry && std::holds_alternative<T>(*entry))
        return std::get<T>(*entry);
    return std::nullopt;
}

QBrush Gradient(const GradientBrush& gradient, ThemeVariant variant)
{
    QLinearGradient linear(gradient.Start, gradient.End);
    linear.setCoordinateMode(QGradient::ObjectMode);
    linear.setStops(gradient.For(variant));
    return QBrush(linear);
}

QBrush Radial(const RadialGradientBrush& gradient, ThemeVariant variant)
{
    QRadialGradient radial(gradient.Center, gradient.Radius);
    radial.setCoordinateMode(QGradient::ObjectMode);
    radial.setStops(gradient.For(variant));
    return QBrush(radial);
}

QBrush Checkerboard(const CheckerboardBrush& checkerboard, ThemeVariant variant)
{
    QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
    tile.fill(checkerboard.Background.For(variant));
    QPainter painter(&tile);
    const QColor square = checkerboard.Tile.For(variant);
    painter.fillRect(QRect(0, 0, 8, 8), square);
    painter.fillRect(QRect(8, 8, 8, 8), square);
    painter.end();
    return QBrush(tile);
}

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
    if (scope == ThemeScope::Application)
        return;
    QList<Inclusion>& included = OwnLookOf(widget).Included;
    const bool shared = std::any_of(included.cbegin(), included.cend(), [scope](const Inclusion& inclusion) {
        return !inclusion.Copy && inclusion.Scope == scope;
    });
    if (!shared)
        included.append({scope, nullptr});
}

ThemeDictionary& ThemeResolver::IncludeCopy(QWidget* widget, ThemeScope scope)
{
    std::shared_ptr<ThemeDictionary> copy = ThemeDictionary::CopyOf(scope);
    ThemeDictionary& own = *copy;
    OwnLookOf(widget).Included.append({scope, std::move(copy)});
    return own;
}

void ThemeResolver::RemoveScopes(QWidget* widget)
{
    if (FindOwnLook(widget))
        OwnLookOf(widget).Included.clear();
}

QList<ThemeScope> ThemeResolver::IncludedBy(const QWidget* widget)
{
    QList<ThemeScope> scopes;
    if (const OwnLook* look = FindOwnLook(widget)) {
        for (const Inclusion& inclusion : look->Included)
            scopes.append(inclusion.Scope);
    }
    return scopes;
}

void ThemeResolver::SetRequestedVariant(QWidget* widget, std::optional<ThemeVariant> variant)
{
    if (variant || FindOwnLook(widget))
        OwnLookOf(widget).Requested = variant;
}

ThemeVariant ThemeResolver::VariantOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const OwnLook* look = FindOwnLook(w); look && look->Requested)
            return *look->Requested;
    }
    return m_variant;
}

ThemeResolver::Found ThemeResolver::Find(const QString& key, ThemeScope scope)
{
    const ThemeDictionary& included = ThemeDictionary::Of(scope);
    if (const ThemeEntry* entry = included.Entry(key))
        return {&included, entry};
    const ThemeDictionary& application = ThemeDictionary::Application();
    return {&application, application.Entry(key)};
}

ThemeResolver::Found ThemeResolver::Find(const QWidget* from, const QString& key)
{
    const auto [dictionary, entry] = FindFrom(from, key, nullptr);
    return {dictionary, entry};
}

std::optional<ThemeEntry> ThemeResolver::Resolve(const QString& key, ThemeScope scope) const
{
    const ThemeEntry* entry = Find(key, scope).Entry;
    return entry ? std::optional<ThemeEntry>(*entry) : std::nullopt;
}

std::optional<ThemeEntry> ThemeResolver::Resolve(const QWidget* from, const QString& key) const
{
    const ThemeEntry* entry = Find(from, key).Entry;
    return entry ? std::optional<ThemeEntry>(*entry) : std::nullopt;
}

std::optional<QColor> ThemeResolver::ColorOf(const ThemeEntry* entry, ThemeVariant variant)
{
    if (const auto color = Holding<ThemeColor>(entry))
        return color->For(variant);
    return std::nullopt;
}

std::optional<QBrush> ThemeResolver::BrushOf(const Found& found, const QString& key, ThemeVariant variant)
{
    const ThemeEntry* entry = found.Entry;
    if (!entry)
        return std::nullopt;
    if (const auto* fixed = std::get_if<FixedBrush>(&*entry))
        return QBrush(fixed->Color);
    if (const auto* own = std::get_if<VariantBrush>(&*entry))
        return QBrush(own->Color.For(variant));
    if (const auto* brush = std::get_if<FollowingBrush>(&*entry)) {
        // Colour keys are application-wide in every scope.
        if (auto color = ColorOf(ThemeDictionary::Application().Entry(brush->ColorKey), variant)) {
            if (brush->Opacity < 1)
                color->setAlphaF(float(color->alphaF() * brush->Opacity));
            return QBrush(*color);
        }
    }
    if (const auto* gradient = std::get_if<GradientBrush>(&*entry))
        return found.Dictionary->Built(key, variant, [&] { return Gradient(*gradient, variant); });
    if (const auto* radial = std::get_if<RadialGradientBrush>(&*entry))
        return found.Dictionary->Built(key, variant, [&] { return Radial(*radial, variant); });
    if (const auto* checkerboard = std::get_if<CheckerboardBrush>(&*entry))
        return found.Dictionary->Built(key, variant, [&] { return Checkerboard(*checkerboard, variant); });
    return std::nullopt;
}

std::optional<QMarginsF> ThemeResolver::ThicknessOf(const ThemeEntry* entry, ThemeVariant variant)
{
    if (const auto thickness = Holding<ThemeThickness>(entry))
        return thickness->For(variant);
    return std::nullopt;
}

std::optional<QColor> ThemeResolver::ResolveColor(const QString& key, ThemeVariant variant, ThemeScope scope) const
{
    return ColorOf(Find(key, scope).Entry, variant);
}

std::optional<QBrush> ThemeResolver::ResolveBrush(const QString& key, ThemeVariant variant, ThemeScope scope) const
{
    return BrushOf(Find(key, scope), key, variant);
}

std::optional<QMarginsF> ThemeResolver::ResolveThickness(const QString& key, ThemeVariant variant,
                                                         ThemeScope scope) const
{
    return ThicknessOf(Find(key, scope).Entry, variant);
}

std::optional<Controls::CornerRadius> ThemeResolver::ResolveCornerRadius(const QString& key, ThemeScope scope) const
{
    return Holding<Controls::CornerRadius>(Find(key, scope).Entry);
}

std::optional<Controls::BoxShadows> ThemeResolver::ResolveBoxShadows(const QString& key, ThemeScope scope) const
{
    return Holding<Controls::BoxShadows>(Find(key, scope).Entry);
}

std::optional<QColor> ThemeResolver::ResolveColor(const QWidget* from, const QString& key) const
{
    std::optional<ThemeVariant> variant;
    const auto found = FindFrom(from, key, &variant);
    return ColorOf(found.second, variant.value_or(m_variant));
}

std::optional<QBrush> ThemeResolver::ResolveBrush(const QWidget* from, const QString& key) const
{
    std::optional<ThemeVariant> variant;
    const auto [dictionary, entry] = FindFrom(from, key, &variant);
    return BrushOf({dictionary, entry}, key, variant.value_or(m_variant));
}

std::optional<QMarginsF> ThemeResolver::ResolveThickness(const QWidget* from, const QString& key) const
{
    std::optional<ThemeVariant> variant;
    const auto found = FindFrom(from, key, &variant);
    return ThicknessOf(found.second, variant.value_or(m_variant));
}

std::optional<Controls::CornerRadius> ThemeResolver::ResolveCornerRadius(const QWidget* from, const QString& key) const
{
    return Holding<Controls::CornerRadius>(Find(from, key).Entry);
}

std::optional<Controls::BoxShadows> ThemeResolver::ResolveBoxShadows(const QWidget* from, const QString& key) const
{
    return Holding<Controls::BoxShadows>(Find(from, key).Entry);
}

std::optional<std::chrono::milliseconds> ThemeResolver::ResolveDuration(const QString& key, ThemeScope scope) const
{
    const auto duration = Holding<ThemeDuration>(Find(key, scope).Entry);
    return duration ? std::optional(duration->Span) : std::nullopt;
}

std::optional<std::chrono::milliseconds> ThemeResolver::ResolveDuration(const QWidget* from, const QString& key) const
{
    const auto duration = Holding<ThemeDuration>(Find(from, key).Entry);
    return duration ? std::optional(duration->Span) : std::nullopt;
}

std::optional<QPainterPath> ThemeResolver::ResolveGeometry(const QString& key, ThemeScope scope) const
{
    const Found found = Find(key, scope);
    return found.Entry ? found.Dictionary->Geometry(key) : std::nullopt;
}

std::optional<KeyGestureConverter> ThemeResolver::ResolveConverter(const QString& key, ThemeScope scope) const
{
    return Holding<KeyGestureConverter>(Find(key, scope).Entry);
}

std::optional<QPainterPath> ThemeResolver::ResolveGeometry(const QWidget* from, const QString& key) const
{
    const Found found = Find(from, key);
    return found.Entry ? found.Dictionary->Geometry(key) : std::nullopt;
}

std::optional<KeyGestureConverter> ThemeResolver::ResolveConverter(const QWidget* from, const QString& key) const
{
    return Holding<KeyGestureConverter>(Find(from, key).Entry);
}

std::optional<bool> ThemeResolver::ResolveFlag(const QString& key, ThemeScope scope) const
{
    if (const auto flag = Holding<ThemeFlag>(Find(key, scope).Entry))
        return flag->Value;
    return std::nullopt;
}

std::optional<bool> ThemeResolver::ResolveFlag(const QWidget* from, const QString& key) const
{
    if (const auto flag = Holding<ThemeFlag>(Find(from, key).Entry))
        return flag->Value;
    return std::nullopt;
}

QColor ThemeResolver::BrushColorOr(const QWidget* from, const QString& key, const QColor& fallback) const
{
    const auto brush = ResolveBrush(from, key);
    return brush ? brush->color() : fallback;
}

} // namespace Ostrane::Themes
