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

FixedBrush Fixed(QRgb argb)
{
    return {QColor::fromRgba(argb)};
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
        {QStringLiteral("OztPanelColor"), Pair(0xFFF2F2F2, 0xFF282828)},
        {QStringLiteral("OztCardColor"), Pair(0xFFEAEAEA, 0xFF333333)},
        {QStringLiteral("OztBorderColor"), Pair(0xFFDCDCDC, 0xFF555555)},
        {QStringLiteral("OztTextMutedColor"), Pair(0xFF222222, 0xFF9F9FA1)},
        {QStringLiteral("OztButtonHoverColor"), Pair(0x0A000000, 0x14FFFFFF)},
        {QStringLiteral("OztButtonPressedColor"), Pair(0x14000000, 0x20FFFFFF)},
        {QStringLiteral("OztControlBarOuterColor"), Pair(0x30000000, 0x60000000)},
        {QStringLiteral("OztSeparatorColor"), Pair(0x20000000, 0x30FFFFFF)},
        {QStringLiteral("OztComboBoxBgColor"), Pair(0xFFF5F5F5, 0xFF2B2B2B)},
        {QStringLiteral("OztInputBgColor"), Pair(0xFFF5F5F5, 0xFF2B2B2B)},
        {QStringLiteral("OztControlOuterColor"), Pair(0xFFE5E7EB, 0xFF3A3A45)},
        {QStringLiteral("OztSegmentedCheckedBgColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztNotchEmptyColor"), Pair(0xFFC9CBD3, 0xFF52525F)},
        {QStringLiteral("OztWorkspaceCardColor"), Pair(0xFFFFFFFF, 0xFF292632)},
        {QStringLiteral("OztWorkspaceDividerColor"), Pair(0xFFEDEAF3, 0xFF383242)},
        {QStringLiteral("OztWorkspaceTextColor"), Pair(0xFF282533, 0xFFF3F0FA)},
        {QStringLiteral("OztWorkspaceSecondaryColor"), Pair(0xFF595364, 0xFFC7C1D2)},
        {QStringLiteral("OztWorkspaceBorderColor"), Pair(0xFFE3DFED, 0xFF403A4E)},
        {QStringLiteral("OztWorkspaceMutedColor"), Pair(0xFF716A7D, 0xFFAAA1BA)},
        {QStringLiteral("OztWorkspaceFieldColor"), Pair(0xFFF9F8FC, 0xFF211E2A)},
        {QStringLiteral("OztWorkspaceHoverColor"), Pair(0xFFF0EEF6, 0xFF343040)},
        {QStringLiteral("OztWorkspaceSelectedColor"), Pair(0xFFE9E7FF, 0xFF37334F)},
        {QStringLiteral("OztAccentHoverColor"), Pair(0xFF8E93FF, 0xFF8E93FF)},
        {QStringLiteral("OztAccentPressedColor"), Pair(0xFF6267E6, 0xFF6267E6)},

        {QStringLiteral("OztSelectionToolbarGlassBrush"), Fixed(0xE6202020)},
        {QStringLiteral("OztSelectionToolbarGlassBorderBrush"), Fixed(0x38FFFFFF)},
        {QStringLiteral("OztSelectionToolbarSelectedBrush"), Fixed(0x1FFFFFFF)},
        {QStringLiteral("OztSelectionToolbarHoverBrush"), Fixed(0x14FFFFFF)},
        {QStringLiteral("OztSelectionToolbarPressedBrush"), Fixed(0x2BFFFFFF)},
        {QStringLiteral("OztSearchMarkColor"), Pair(0x80FFD54F, 0x80B8860B)},
        {QStringLiteral("OztCardBorderColor"), Pair(0xFFE0E0E0, 0x00FFFFFF)},
        {QStringLiteral("OztMagnifierCrossLightColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztDarkPillBgBrush"), Fixed(0xFF000000)},
        {QStringLiteral("OztCardBorderBrush"), Over(QStringLiteral("OztCardBorderColor"))},
        {QStringLiteral("OztMagnifierCrossLightBrush"), Over(QStringLiteral("OztMagnifierCrossLightColor"))},

        {QStringLiteral("OztAccentBrush"), Over(QStringLiteral("OztAccentColor"))},
        {QStringLiteral("OztAccentSoftBrush"), Over(QStringLiteral("OztAccentSoftColor"))},
        {QStringLiteral("OztCardFillBrush"), Over(QStringLiteral("OztCardFillColor"))},
        {QStringLiteral("OztSoftBorderBrush"), Over(QStringLiteral("OztSoftBorderColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztTextPrimaryColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztTextSecondaryColor"))},
        {QStringLiteral("OztMenuIconBrush"), Over(QStringLiteral("OztMenuIconColor"))},
        {QStringLiteral("OztDangerBrush"), Over(QStringLiteral("OztDangerColor"))},
        {QStringLiteral("OztAccentHoverBrush"), Over(QStringLiteral("OztAccentHoverColor"))},
        {QStringLiteral("OztAccentPressedBrush"), Over(QStringLiteral("OztAccentPressedColor"))},
        {QStringLiteral("OztIconBrush"), Over(QStringLiteral("OztTextPrimaryColor"))},
        {QStringLiteral("OztButtonHoverBrush"), Over(QStringLiteral("OztButtonHoverColor"))},
        {QStringLiteral("OztButtonPressedBrush"), Over(QStringLiteral("OztButtonPressedColor"))},
        {QStringLiteral("OztSeparatorBrush"), Over(QStringLiteral("OztSeparatorColor"))},
        {QStringLiteral("OztSearchMarkBrush"), Over(QStringLiteral("OztSearchMarkColor"))},

        {QStringLiteral("OztPanelBrush"), Over(QStringLiteral("OztPanelColor"))},
        {QStringLiteral("OztCardBrush"), Over(QStringLiteral("OztCardColor"))},
        {QStringLiteral("OztBorderBrush"), Over(QStringLiteral("OztBorderColor"))},
        {QStringLiteral("OztTextMutedBrush"), Over(QStringLiteral("OztTextMutedColor"))},
        {QStringLiteral("OztControlBarOuterBrush"), Over(QStringLiteral("OztControlBarOuterColor"))},
        {QStringLiteral("OztComboBoxBgBrush"), Over(QStringLiteral("OztComboBoxBgColor"))},
        {QStringLiteral("OztInputBgBrush"), Over(QStringLiteral("OztInputBgColor"))},
        {QStringLiteral("OztControlOuterBrush"), Over(QStringLiteral("OztControlOuterColor"))},
        {QStringLiteral("OztSegmentedCheckedBgBrush"), Over(QStringLiteral("OztSegmentedCheckedBgColor"))},
        {QStringLiteral("OztNotchEmptyBrush"), Over(QStringLiteral("OztNotchEmptyColor"))},
        {QStringLiteral("OztPreviewStageBrush"), Fixed(0xFF7A7A80)},
        {QStringLiteral("OztPreviewStageHoverBrush"), Fixed(0xFF868690)},

        {QStringLiteral("OztRadiusSmall"), Controls::CornerRadius(4)},
        {QStringLiteral("OztRadiusControl"), Controls::CornerRadius(12)},
        {QStringLiteral("OztRadiusCard"), Controls::CornerRadius(28)},
        {QStringLiteral("OztRadiusToolbar"), Controls::CornerRadius(20)},
        {QStringLiteral("OztRadiusToolbarInner"), Controls::CornerRadius(19)},
        {QStringLiteral("OztRadiusToolButton"), Controls::CornerRadius(14)},
        {QStringLiteral("OztRadiusToolPanel"), Controls::CornerRadius(16)},
        {QStringLiteral("OztRadiusSegmentInner"), Controls::CornerRadius(10)},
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
        {QStringLiteral("OztBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztInputBgBrush"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztTextMutedBrush"), Over(QStringLiteral("OztWorkspaceMutedColor"))},
    };
}

QHash<QString, ThemeEntry> ToolbarEntries()
{
    return {
        {QStringLiteral("OztPanelBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztControlBarOuterBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztSeparatorBrush"), Over(QStringLiteral("OztWorkspaceDividerColor"))},
        {QStringLiteral("OztIconBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztWorkspaceSecondaryColor"))},
        {QStringLiteral("OztTextMutedBrush"), Over(QStringLiteral("OztWorkspaceMutedColor"))},
        {QStringLiteral("OztInputBgBrush"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztButtonHoverBrush"), Over(QStringLiteral("OztWorkspaceHoverColor"))},
        {QStringLiteral("OztButtonPressedBrush"), Over(QStringLiteral("OztWorkspaceSelectedColor"))},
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

const ThemeDictionary& ThemeDictionary::Toolbar()
{
    static const ThemeDictionary dictionary(ToolbarEntries());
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
