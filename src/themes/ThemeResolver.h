#pragma once

#include "themes/BoxShadow.h"
#include "themes/CornerRadius.h"
#include "themes/ThemeDictionary.h"
#include "themes/ThemeVariant.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace Ostrane::Themes {

// The one look-up of theme resources by key ("Ozt..."): for a variant and a
// scope, or from a widget for its variant. A look-up from a widget walks from
// the widget outward; at each widget the dictionary it included last comes
// first, and the application's dictionary comes after all of them. A key
// that is missing or of another kind gives no value and the caller uses its
// own fallback. UI thread only.
class ThemeResolver : public QObject
{
    Q_OBJECT

public:
    static ThemeResolver& Instance();

    ThemeVariant ActualVariant() const { return m_variant; }
    // Controls that resolve at paint time repaint on ActualVariantChanged.
    void SetActualVariant(ThemeVariant variant);
    // The stored theme mode: "浅色" light, "暗色" dark, anything else the
    // desktop's choice.
    static ThemeVariant VariantOfThemeMode(const QString& themeMode);
    void ApplyThemeMode(const QString& themeMode) { SetActualVariant(VariantOfThemeMode(themeMode)); }

    // Includes the dictionary of scope in widget, after those it already
    // includes. Including one twice, or the application's, changes nothing.
    static void SetScope(QWidget* widget, ThemeScope scope);
    // Includes a fresh copy of scope's dictionary in widget, after those it
    // already includes, and hands it out for the includer to redefine keys
    // in. Each call makes another copy.
    static ThemeDictionary& IncludeCopy(QWidget* widget, ThemeScope scope);
    // The widget includes no dictionary of its own again.
    static void RemoveScopes(QWidget* widget);
    // The dictionaries that widget itself includes, in the order included.
    static QList<ThemeScope> IncludedBy(const QWidget* widget);
    // A subtree that always shows one variant (a dark bar in a light
    // application); none gives the subtree back to the application's.
    static void SetRequestedVariant(QWidget* widget, std::optional<ThemeVariant> variant);
    // The variant requested by the nearest ancestor, else the actual one.
    ThemeVariant VariantOf(const QWidget* widget) const;

    // The entry in the scope's dictionary, else in the application's.
    std::optional<ThemeEntry> Resolve(const QString& key, ThemeScope scope = ThemeScope::Application) const;
    std::optional<ThemeEntry> Resolve(const QWidget* from, const QString& key) const;

    std::optional<QColor> ResolveColor(const QString& key, ThemeVariant variant,
                                       ThemeScope scope = ThemeScope::Application) const;
    std::optional<QBrush> ResolveBrush(const QString& key, ThemeVariant variant,
                                       ThemeScope scope = ThemeScope::Application) const;
    std::optional<QMarginsF> ResolveThickness(const QString& key, ThemeVariant variant,
                                              ThemeScope scope = ThemeScope::Application) const;
    std::optional<Controls::CornerRadius> ResolveCornerRadius(const QString& key,
                                                              ThemeScope scope = ThemeScope::Application) const;
    std::optional<Controls::BoxShadows> ResolveBoxShadows(const QString& key,
                                                          ThemeScope scope = ThemeScope::Application) const;
    std::optional<std::chrono::milliseconds> ResolveDuration(const QString& key,
                                                             ThemeScope scope = ThemeScope::Application) const;
    std::optional<QPainterPath> ResolveGeometry(const QString& key, ThemeScope scope = ThemeScope::Application) const;
    std::optional<KeyGestureConverter> ResolveConverter(const QString& key,
                                                        ThemeScope scope = ThemeScope::Application) const;
    std::optional<bool> ResolveFlag(const QString& key, ThemeScope scope = ThemeScope::Application) const;

    std::optional<QColor> ResolveColor(const QWidget* from, const QString& key) const;
    std::optional<QBrush> ResolveBrush(const QWidget* from, const QString& key) const;
    std::optional<QMarginsF> ResolveThickness(const QWidget* from, const QString& key) const;
    std::optional<Controls::CornerRadius> ResolveCornerRadius(const QWidget* from, const QString& key) const;
    std::optional<Controls::BoxShadows> ResolveBoxShadows(const QWidget* from, const QString& key) const;
    std::optional<std::chrono::milliseconds> ResolveDuration(const QWidget* from, const QString& key) const;
    std::optional<QPainterPath> ResolveGeometry(const QWidget* from, const QString& key) const;
    std::optional<KeyGestureConverter> ResolveConverter(const QWidget* from, const QString& key) const;
    std::optional<bool> ResolveFlag(const QWidget* from, const QString& key) const;

    // The colour of a solid brush key, or fallback.
    QColor BrushColorOr(const QWidget* from, const QString& key, const QColor& fallback) const;

signals:
    void ActualVariantChanged(Ostrane::Themes::ThemeVariant variant);

private:
    ThemeResolver() = default;

    // An entry with the dictionary that holds it.
    struct Found
    {
        const ThemeDictionary* Dictionary = nullptr;
        const ThemeEntry* Entry = nullptr;
    };
    static Found Find(const QString& key, ThemeScope scope);
    static Found Find(const QWidget* from, const QString& key);

    static std::optional<QColor> ColorOf(const ThemeEntry* entry, ThemeVariant variant);
    static std::optional<QBrush> BrushOf(const Found& found, const QString& key, ThemeVariant variant);
    static std::optional<QMarginsF> ThicknessOf(const ThemeEntry* entry, ThemeVariant variant);

    ThemeVariant m_variant = ThemeVariant::Light;
};

} // namespace Ostrane::Themes
