#include "themes/ThemeDictionary.h"

namespace Ostrane::Themes {

namespace {

ThemeColor Pair(QRgb light, QRgb dark)
{
    return {QColor::fromRgba(light), QColor::fromRgba(dark)};
}

FollowingBrush Over(const QString& colorKey)
{
    return {colorKey};
}

QHash<QString, ThemeEntry> ApplicationEntries()
{
    return {
        {QStringLiteral("OztAccentColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztAccentSoftColor"), Pair(0x33797EFE, 0x48A08BF8)},
        {QStringLiteral("OztCardFillColor"), Pair(0xFFEAEAEA, 0xFF333333)},
        {QStringLiteral("OztSoftBorderColor"), Pair(0xFFDCDCDC, 0xFF444444)},
        {QStringLiteral("OztTextPrimaryColor"), Pair(0xFF222222, 0xFFFFFFFF)},
        {QStringLiteral("OztTextSecondaryColor"), Pair(0xFF222222, 0xFFFFFFFF)},
        {QStringLiteral("OztMenuIconColor"), Pair(0xFF555555, 0xFFAAAAAA)},
        {QStringLiteral("OztDangerColor"), Pair(0xFFDC2626, 0xFFF87171)},
        {QStringLiteral("OztWorkspaceCardColor"), Pair(0xFFFFFFFF, 0xFF292632)},
        {QStringLiteral("OztWorkspaceDividerColor"), Pair(0xFFEDEAF3, 0xFF383242)},
        {QStringLiteral("OztWorkspaceTextColor"), Pair(0xFF282533, 0xFFF3F0FA)},
        {QStringLiteral("OztWorkspaceSecondaryColor"), Pair(0xFF595364, 0xFFC7C1D2)},
        {QStringLiteral("OztSearchMarkColor"), Pair(0x80FFD54F, 0x80B8860B)},

        {QStringLiteral("OztAccentBrush"), Over(QStringLiteral("OztAccentColor"))},
        {QStringLiteral("OztAccentSoftBrush"), Over(QStringLiteral("OztAccentSoftColor"))},
        {QStringLiteral("OztCardFillBrush"), Over(QStringLiteral("OztCardFillColor"))},
        {QStringLiteral("OztSoftBorderBrush"), Over(QStringLiteral("OztSoftBorderColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztTextPrimaryColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztTextSecondaryColor"))},
        {QStringLiteral("OztMenuIconBrush"), Over(QStringLiteral("OztMenuIconColor"))},
        {QStringLiteral("OztDangerBrush"), Over(QStringLiteral("OztDangerColor"))},
        {QStringLiteral("OztSearchMarkBrush"), Over(QStringLiteral("OztSearchMarkColor"))},

        {QStringLiteral("OztRadiusCard"), Controls::CornerRadius(28)},
        {QStringLiteral("OztShadowOverlay"), Controls::BoxShadows{{0, 6, 20, 0, QColor::fromRgba(0x38000000)}}},
    };
}

QHash<QString, ThemeEntry> WorkspaceEntries()
{
    return {
        {QStringLiteral("OztCardFillBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztSoftBorderBrush"), Over(QStringLiteral("OztWorkspaceDividerColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztWorkspaceSecondaryColor"))},
    };
}

} // namespace

ThemeDictionary::ThemeDictionary(QHash<QString, ThemeEntry> entries)
    : m_entries(std::move(entries))
{}

const ThemeDictionary& ThemeDictionary::Application()
{
    static const ThemeDictionary dictionary(ApplicationEntries());
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::Workspace()
{
    static const ThemeDictionary dictionary(WorkspaceEntries());
    return dictionary;
}

std::optional<ThemeEntry> ThemeDictionary::Find(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace Ostrane::Themes
