#include "windows/ai/ThemeBrushRegistry.h"

#include "base/logging/AppLogger.h"
#include "themes/ThemeResolver.h"

#include <QColor>
#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

namespace Ostrane::Windows {

ThemeBrushRegistry::ThemeBrushRegistry(const QWidget* scope)
    : m_scope(scope)
{}

std::optional<ThemeBrushRegistry::Fallback> ThemeBrushRegistry::FallbackOf(const QString& key)
{
    static const QHash<QString, Fallback> table{
        {QStringLiteral("OztCardTitleBrush"), {QStringLiteral("#797EFE"), QStringLiteral("#A08BF8")}},
        {QStringLiteral("OztAccentBrush"), {QStringLiteral("#797EFE"), QStringLiteral("#797EFE")}},
        {QStringLiteral("OztTextPrimaryBrush"), {QStringLiteral("#222222"), QStringLiteral("#FFFFFF")}},
        {QStringLiteral("OztTextSecondaryBrush"), {QStringLiteral("#222222"), QStringLiteral("#FFFFFF")}},
        {QStringLiteral("OztTextMutedBrush"), {QStringLiteral("#6E6E73"), QStringLiteral("#9F9FA1")}},
        {QStringLiteral("OztSoftBorderBrush"), {QStringLiteral("#DCDCDC"), QStringLiteral("#444444")}},
        {QStringLiteral("OztChatBubbleUserText"), {QStringLiteral("#222222"), QStringLiteral("#FFFFFF")}},
        {QStringLiteral("OztChatBubbleUserBg"), {QStringLiteral("#1F797EFE"), QStringLiteral("#40797EFE")}},
        {QStringLiteral("OztChatBubbleUserBorder"), {QStringLiteral("#33797EFE"), QStringLiteral("#59797EFE")}},
        {QStringLiteral("OztChatBubbleAiBg"), {QStringLiteral("#EAEAEA"), QStringLiteral("#333333")}},
        {QStringLiteral("OztImagePreviewBg"), {QStringLiteral("#F5F5F5"), QStringLiteral("#2B2B2B")}},
        {QStringLiteral("OztInputBg"), {QStringLiteral("#F5F5F5"), QStringLiteral("#2B2B2B")}},
        {QStringLiteral("OztOcrSelectionBrush"), {QStringLiteral("#80797EFE"), QStringLiteral("#80797EFE")}},
    };
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QBrush ThemeBrushRegistry::Brush(const QString& key, const QString& light, const QString& dark) const
{
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    if (const auto brush = resolver.ResolveBrush(m_scope, key))
        return *brush;
    const bool isDark = resolver.VariantOf(m_scope) == Themes::ThemeVariant::Dark;
    return QBrush(QColor(isDark ? dark : light));
}

void ThemeBrushRegistry::Set(QObject* target, const char* property, const QString& key, const QString& light,
                             const QString& dark)
{
    if (target == nullptr)
        return;
    Assign(target, property, Brush(key, light, dark));
    m_registrations.append({target, QByteArray(property), key, light, dark});
}

void ThemeBrushRegistry::Refresh() const
{
    for (const Registration& registration : m_registrations) {
        // A deleted control cannot take a colour any more.
        if (QObject* target = registration.Target.data())
            Assign(target, registration.Property, Brush(registration.Key, registration.Light, registration.Dark));
    }
}

void ThemeBrushRegistry::Assign(QObject* target, const QByteArray& property, const QBrush& brush)
{
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    const bool wantsColor = index >= 0 && meta->property(index).metaType().id() == QMetaType::QColor;
    if (!target->setProperty(property.constData(), wantsColor ? QVariant(brush.color()) : QVariant(brush)))
        Core::AppLogger::Warn(QStringLiteral("[AiVisionWindow] SetThemeBrush: no property ") +
                              QString::fromLatin1(property) + QStringLiteral(" on ") +
                              QString::fromLatin1(meta->className()));
}

} // namespace Ostrane::Windows
