#include "themes/ThemeDictionary.h"

#include "themes/PathMarkup.h"

#include <QKeySequence>

#include <chrono>

namespace Ostrane::Themes {

namespace {

ThemeColor Pair(QRgb light, QRgb dark)
{
    return {QColor::fromRgba(light), QColor::fromRgba(dark)};
}

ThemeColor Same(QRgb argb)
{
    return Pair(argb, argb);
}

FollowingBrush Over(const QString& colorKey)
{
    return {colorKey};
}

FixedBrush Fixed(QRgb argb)
{
    return {QColor::fromRgba(argb)};
}

VariantBrush PerVariant(QRgb light, QRgb dark)
{
    return {Pair(light, dark)};
}

QMarginsF Uniform(double width)
{
    return {width, width, width, width};
}

struct Stop
{
    double Offset;
    QRgb Color;
};

QGradientStops Stops(std::initializer_list<Stop> stops)
{
    QGradientStops result;
    for (const Stop& stop : stops)
        result.append({stop.Offset, QColor::fromRgba(stop.Color)});
    return result;
}

void Add(QHash<QString, ThemeEntry>& into, const QHash<QString, ThemeEntry>& entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        Q_ASSERT_X(!into.contains(it.key()), "ThemeDictionary", "a key is defined twice");
        into.insert(it.key(), it.value());
    }
}

// Every colour of the light and the dark look. The desktop's default look is
// the light one, so there is no table of its own.
QHash<QString, ThemeEntry> VariantColours()
{
    return {
        {QStringLiteral("OztSkyDayStartColor"), Pair(0xFFEDF0FF, 0xFF2A304A)},
        {QStringLiteral("OztSkyDayEndColor"), Pair(0xFFB5D8F5, 0xFF465F86)},
        {QStringLiteral("OztSkyDayTextColor"), Pair(0xFF303653, 0xFFF3F0FA)},
        {QStringLiteral("OztSkyDuskStartColor"), Pair(0xFFEEE5FA, 0xFF353047)},
        {QStringLiteral("OztSkyDuskEndColor"), Pair(0xFFF4C2AD, 0xFF805C73)},
        {QStringLiteral("OztSkyDuskTextColor"), Pair(0xFF453653, 0xFFF3F0FA)},
        {QStringLiteral("OztSkyNightStartColor"), Pair(0xFF292B50, 0xFF24243D)},
        {QStringLiteral("OztSkyNightEndColor"), Pair(0xFF45457C, 0xFF34365F)},
        {QStringLiteral("OztSkyNightTextColor"), Pair(0xFFF4F1FF, 0xFFF4F1FF)},
        {QStringLiteral("OztSkyCloudColor"), Pair(0xDEFFFFFF, 0xDEFFFFFF)},
        {QStringLiteral("OztSkyStarColor"), Pair(0xFFDBE2FF, 0xFFDBE2FF)},
        {QStringLiteral("OztSkyActionFillColor"), Pair(0x28FFFFFF, 0x20000000)},
        {QStringLiteral("OztSkyActionHoverColor"), Pair(0x48FFFFFF, 0x38000000)},
        {QStringLiteral("OztSkySunColor"), Pair(0xFFF6BD4F, 0xFFFFC65C)},
        {QStringLiteral("OztSkyDayStormColor"), Pair(0xFFA6BECF, 0xFF46566F)},
        {QStringLiteral("OztSkyNightStormColor"), Pair(0xFF30364E, 0xFF282D46)},
        {QStringLiteral("OztSkyDayCloudColor"), Pair(0xFFA4B7C8, 0xFF8394AC)},
        {QStringLiteral("OztSkyNightCloudColor"), Pair(0xFF6C7595, 0xFF697392)},
        {QStringLiteral("OztSkySnowColor"), Pair(0xFFFFFFFF, 0xFFE8F1FF)},
        {QStringLiteral("OztSkyDayRainColor"), Pair(0xFF60788F, 0xFFB1C8E0)},
        {QStringLiteral("OztSkyNightRainColor"), Pair(0xFFA5B5D8, 0xFFA5B5D8)},
        {QStringLiteral("OztWorkspaceSampleLightCanvasColor"), Pair(0xFFF8F7FB, 0xFFF8F7FB)},
        {QStringLiteral("OztWorkspaceSampleLightSidebarColor"), Pair(0xFFE9E5F3, 0xFFE9E5F3)},
        {QStringLiteral("OztWorkspaceSampleLightCardColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztWorkspaceSampleLightLineColor"), Pair(0xFFDDD8E9, 0xFFDDD8E9)},
        {QStringLiteral("OztWorkspaceSampleDarkCanvasColor"), Pair(0xFF1C1A23, 0xFF1C1A23)},
        {QStringLiteral("OztWorkspaceSampleDarkSidebarColor"), Pair(0xFF373143, 0xFF373143)},
        {QStringLiteral("OztWorkspaceSampleDarkCardColor"), Pair(0xFF292632, 0xFF292632)},
        {QStringLiteral("OztWorkspaceSampleDarkLineColor"), Pair(0xFF494152, 0xFF494152)},
        {QStringLiteral("OztWorkspaceCanvasColor"), Pair(0xFFF8F7FB, 0xFF1C1A23)},
        {QStringLiteral("OztWorkspaceSidebarColor"), Pair(0xFFF3F1F9, 0xFF24212E)},
        {QStringLiteral("OztWorkspaceCardColor"), Pair(0xFFFFFFFF, 0xFF292632)},
        {QStringLiteral("OztWorkspaceElevatedColor"), Pair(0xFFFFFFFF, 0xFF302C3B)},
        {QStringLiteral("OztWorkspaceFieldColor"), Pair(0xFFF9F8FC, 0xFF211E2A)},
        {QStringLiteral("OztWorkspaceHoverColor"), Pair(0xFFF0EEF6, 0xFF343040)},
        {QStringLiteral("OztWorkspaceBorderColor"), Pair(0xFFE3DFED, 0xFF403A4E)},
        {QStringLiteral("OztWorkspaceDividerColor"), Pair(0xFFEDEAF3, 0xFF383242)},
        {QStringLiteral("OztWorkspaceTextColor"), Pair(0xFF282533, 0xFFF3F0FA)},
        {QStringLiteral("OztWorkspaceSecondaryColor"), Pair(0xFF595364, 0xFFC7C1D2)},
        {QStringLiteral("OztWorkspaceMutedColor"), Pair(0xFF716A7D, 0xFFAAA1BA)},
        {QStringLiteral("OztWorkspaceSelectedColor"), Pair(0xFFE9E7FF, 0xFF37334F)},
        {QStringLiteral("OztWorkspaceBrandTextColor"), Pair(0xFF5357C7, 0xFFB6B8FF)},
        {QStringLiteral("OztWorkspaceGlowColor"), Pair(0x24797EFE, 0x28797EFE)},
        {QStringLiteral("OztWorkspaceGlowClearColor"), Pair(0x00797EFE, 0x00797EFE)},
        {QStringLiteral("OztWorkspaceScrimColor"), Pair(0x470D0A1A, 0x700D0A1A)},
        {QStringLiteral("SystemAccentColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztAccentColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztAccentHoverColor"), Pair(0xFF8E93FF, 0xFF8E93FF)},
        {QStringLiteral("OztAccentPressedColor"), Pair(0xFF6267E6, 0xFF6267E6)},
        {QStringLiteral("OztBackgroundColor"), Pair(0xFFF2F2F2, 0xFF282828)},
        {QStringLiteral("OztCardColor"), Pair(0xFFEAEAEA, 0xFF333333)},
        {QStringLiteral("OztPanelColor"), Pair(0xFFF2F2F2, 0xFF282828)},
        {QStringLiteral("OztCardFillColor"), Pair(0xFFEAEAEA, 0xFF333333)},
        {QStringLiteral("OztSubtleColor"), Pair(0xFFEFEFEF, 0xFF383838)},
        {QStringLiteral("OztTranslatingBadgeColor"), Pair(0xF2FFFFFF, 0xF02A2A2E)},
        {QStringLiteral("OztNavBackgroundColor"), Pair(0xFFF2F2F2, 0xFF282828)},
        {QStringLiteral("OztNavActiveColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztNavActiveTextColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztNavActiveHintColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztBorderColor"), Pair(0xFFDCDCDC, 0xFF555555)},
        {QStringLiteral("OztSoftBorderColor"), Pair(0xFFDCDCDC, 0xFF444444)},
        {QStringLiteral("OztTextPrimaryColor"), Pair(0xFF222222, 0xFFFFFFFF)},
        {QStringLiteral("OztTextSecondaryColor"), Pair(0xFF222222, 0xFFFFFFFF)},
        {QStringLiteral("OztTextMutedColor"), Pair(0xFF222222, 0xFF9F9FA1)},
        {QStringLiteral("OztTextTertiaryColor"), Pair(0xFF6E6E73, 0xFF8A8A8E)},
        {QStringLiteral("OztSubTitleColor"), Pair(0xFF222222, 0xFF9F9FA1)},
        {QStringLiteral("OztCardTitleColor"), Pair(0xFF222222, 0xFFFFFFFF)},
        {QStringLiteral("OztDangerColor"), Pair(0xFFDC2626, 0xFFF87171)},
        {QStringLiteral("OztDangerBgColor"), Pair(0xFFFEF2F2, 0xFF451A1A)},
        {QStringLiteral("OztOkColor"), Pair(0xFF1F7A38, 0xFF7ED491)},
        {QStringLiteral("OztOkBgColor"), Pair(0xFFE3F5E8, 0xFF1E3A27)},
        {QStringLiteral("OztOkBorderColor"), Pair(0xFFB5DFC0, 0xFF2A5237)},
        {QStringLiteral("OztButtonHoverColor"), Pair(0x0A000000, 0x14FFFFFF)},
        {QStringLiteral("OztButtonPressedColor"), Pair(0x14000000, 0x20FFFFFF)},
        {QStringLiteral("OztControlBarOuterColor"), Pair(0x30000000, 0x60000000)},
        {QStringLiteral("OztSeparatorColor"), Pair(0x20000000, 0x30FFFFFF)},
        {QStringLiteral("OztTooltipBgColor"), Pair(0xFFFAFAFA, 0xFF3A3A3A)},
        {QStringLiteral("OztTooltipBorderColor"), Pair(0xFFDCDCDC, 0xFF4A4A4A)},
        {QStringLiteral("OztTooltipFgColor"), Pair(0xFF222222, 0xFFF2F2F2)},
        {QStringLiteral("OztSizeLabelBackgroundColor"), Pair(0xFF1C1C1C, 0xFFFFFFFF)},
        {QStringLiteral("OztPlayerBgColor"), Pair(0xFFFAFAFA, 0xFF000000)},
        {QStringLiteral("OztComboBoxBgColor"), Pair(0xFFF5F5F5, 0xFF2B2B2B)},
        {QStringLiteral("OztComboBoxHoverColor"), Pair(0xFFE6E6E6, 0xFF3A3A3A)},
        {QStringLiteral("OztInputBgColor"), Pair(0xFFF5F5F5, 0xFF2B2B2B)},
        {QStringLiteral("OztRowBgColor"), Pair(0xFFF2F2F2, 0xFF2A2A2A)},
        {QStringLiteral("OztRowHoverBgColor"), Pair(0xFFE6E6E6, 0xFF3A3A3A)},
        {QStringLiteral("OztCardBorderColor"), Pair(0xFFE0E0E0, 0x00FFFFFF)},
        {QStringLiteral("OztMagnifierBgColor"), Pair(0xFFF3F5F7, 0xFF2B2B2B)},
        {QStringLiteral("OztMagnifierInnerColor"), Pair(0xFFFFFFFF, 0xFF1A1A1A)},
        {QStringLiteral("OztMagnifierTextColor"), Pair(0xFF1E1E1E, 0xFFFFFFFF)},
        {QStringLiteral("OztMagnifierSwatchBorderColor"), Pair(0xFFD1D1D1, 0xFF404040)},
        {QStringLiteral("OztMagnifierCrossDarkColor"), Pair(0xFF3A3A3A, 0xFF3A3A3A)},
        {QStringLiteral("OztMagnifierCrossLightColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztEyeIconColor"), Pair(0xFF8A8A8A, 0xFFB8B8C4)},
        {QStringLiteral("OztEyeOffColor"), Pair(0xFF797EFE, 0xFFA08BF8)},
        {QStringLiteral("OztMenuBgColor"), Pair(0xFFFFFFFF, 0xFF2B2B2B)},
        {QStringLiteral("OztMenuBorderColor"), Pair(0xFFE5E7EB, 0xFF404040)},
        {QStringLiteral("OztMenuIconColor"), Pair(0xFF555555, 0xFFAAAAAA)},
        {QStringLiteral("OztMenuSeparatorColor"), Pair(0xFFEBEBEF, 0xFF3C3C3C)},
        {QStringLiteral("OztTitleBarColor"), Pair(0xFFF2F2F2, 0xFF282828)},
        {QStringLiteral("OztControlOuterColor"), Pair(0xFFE5E7EB, 0xFF3A3A45)},
        {QStringLiteral("OztChoiceTrackColor"), Pair(0xFFEEECF3, 0xFF211E29)},
        {QStringLiteral("OztChoiceTrackBorderColor"), Pair(0xFFE7E3EF, 0xFF292532)},
        {QStringLiteral("OztChoiceSelectedColor"), Pair(0xFFFFFFFF, 0xFF36313F)},
        {QStringLiteral("OztChoiceSelectedBorderColor"), Pair(0xFFDAD5E5, 0xFF51495F)},
        {QStringLiteral("OztChoiceSelectedHoverColor"), Pair(0xFFFAF9FD, 0xFF40394B)},
        {QStringLiteral("OztChoiceSelectedPressedColor"), Pair(0xFFF2EFF8, 0xFF2F293A)},
        {QStringLiteral("OztChoiceTextColor"), Pair(0xFF302C3B, 0xFFF3F0FA)},
        {QStringLiteral("OztChoiceMutedColor"), Pair(0xFF625A6E, 0xFFB0A7BD)},
        {QStringLiteral("OztChoiceHoverColor"), Pair(0xFFE5E1ED, 0xFF2B2634)},
        {QStringLiteral("OztChoicePressedColor"), Pair(0xFFDCD7E6, 0xFF302A3A)},
        {QStringLiteral("OztChoiceAccentColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztSegmentedCheckedBgColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztSegmentedCheckedTextColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztBadgeBgColor"), Pair(0x1F797EFE, 0x40797EFE)},
        {QStringLiteral("OztBadgeBgHoverColor"), Pair(0x33797EFE, 0x59797EFE)},
        {QStringLiteral("OztBadgeTextColor"), Pair(0xFF797EFE, 0xFFA08BF8)},
        {QStringLiteral("OztSearchMarkColor"), Pair(0x33797EFE, 0x48A08BF8)},
        {QStringLiteral("OztMarkHlColor"), Pair(0x4DFACC15, 0x59FACC15)},
        {QStringLiteral("OztAccentSoftColor"), Pair(0x33797EFE, 0x48A08BF8)},
        {QStringLiteral("OztNotchEmptyColor"), Pair(0xFFC9CBD3, 0xFF52525F)},
        {QStringLiteral("OztWarnColor"), Pair(0xFFB45309, 0xFFFBBF24)},
        {QStringLiteral("OztWarnBgColor"), Pair(0xFFFEF3C7, 0xFF3B2E12)},
        {QStringLiteral("OztStatusBgColor"), Pair(0xFF797EFE, 0xFF797EFE)},
        {QStringLiteral("OztStatusErrorBgColor"), Pair(0xFFDC2626, 0xFFB91C1C)},
        {QStringLiteral("OztStatusTextColor"), Pair(0xFFFFFFFF, 0xFFFFFFFF)},
        {QStringLiteral("OztChartSeries1Color"), Pair(0xFFA59AF2, 0xFFB7ADF8)},
        {QStringLiteral("OztChartSeries2Color"), Pair(0xFF8CB8EE, 0xFFA3CAFA)},
        {QStringLiteral("OztChartSeries3Color"), Pair(0xFF8BCFB9, 0xFF9CDCC5)},
        {QStringLiteral("OztChartSeries4Color"), Pair(0xFFEDB59B, 0xFFF0C1A8)},
        {QStringLiteral("OztChartSeries5Color"), Pair(0xFFDE9DBC, 0xFFE8B1CD)},
        {QStringLiteral("OztChartSeries1LineColor"), Pair(0xFF958BD9, 0xFFB7ADF8)},
        {QStringLiteral("OztChartSeries2LineColor"), Pair(0xFF7596C3, 0xFFA3CAFA)},
        {QStringLiteral("OztChartSeries3LineColor"), Pair(0xFF6E9E92, 0xFF9CDCC5)},
        {QStringLiteral("OztChartSeries4LineColor"), Pair(0xFFB48B7D, 0xFFF0C1A8)},
        {QStringLiteral("OztChartSeries5LineColor"), Pair(0xFFB27792, 0xFFE8B1CD)},
        {QStringLiteral("OztStickerCanvasGlowColor"), Pair(0xFF24A5C4, 0xFF24A5C4)},
        {QStringLiteral("OztStickerBgColor"), Pair(0xFFFFFFFF, 0xFF2B2B2B)},
        {QStringLiteral("OztStickerTextColor"), Pair(0xFF333333, 0xFFE8E8E8)},
        {QStringLiteral("OztStickerCodeBgColor"), Pair(0xFFF8F9FA, 0xFF1E1E1E)},
        {QStringLiteral("OztStickerCodeBorderColor"), Pair(0xFFE9ECEF, 0xFF333333)},
        {QStringLiteral("OztCheckerboardBgColor"), Pair(0xFFF7F8FA, 0xFF18191E)},
        {QStringLiteral("OztCheckerboardTileColor"), Pair(0xFFE9ECF8, 0xFF222432)},
    };
}

// The entries besides colours that differ by look.
QHash<QString, ThemeEntry> VariantResources()
{
    return {
        {QStringLiteral("ToolTipBackground"), Over(QStringLiteral("OztTooltipBgColor"))},
        {QStringLiteral("ToolTipForeground"), Over(QStringLiteral("OztTooltipFgColor"))},
        {QStringLiteral("ToolTipBorderBrush"), Over(QStringLiteral("OztTooltipBorderColor"))},
        {QStringLiteral("OztCardBorderThickness"), ThemeThickness{Uniform(1), Uniform(0)}},
        {QStringLiteral("MenuFlyoutPresenterBackground"), PerVariant(0xFFFFFFFF, 0xFF2B2B2B)},
        {QStringLiteral("MenuFlyoutPresenterBorderBrush"), PerVariant(0xFFE5E7EB, 0xFF404040)},
        {QStringLiteral("OztStickerGripGlassBrush"),
         GradientBrush{
             {0, 0}, {0, 1}, Stops({{0, 0xD9FFFFFF}, {1, 0xB8E7EDF6}}), Stops({{0, 0xDB454D5E}, {1, 0xC2262D3C}})}},
        {QStringLiteral("OztStickerGripRimBrush"),
         GradientBrush{{0.2, 0},
                       {0.8, 1},
                       Stops({{0, 0xF2FFFFFF}, {0.55, 0x5C6D9CB6}, {1, 0xCFFFFFFF}}),
                       Stops({{0, 0xB8E5F5FF}, {0.55, 0x38698CA3}, {1, 0x6FA8D2E4}})}},
        {QStringLiteral("OztStickerGripSheenBrush"),
         GradientBrush{
             {0, 0}, {0, 1}, Stops({{0, 0xA6FFFFFF}, {0.6, 0x00FFFFFF}}), Stops({{0, 0x70FFFFFF}, {0.6, 0x00FFFFFF}})}},
        // The same colours as OztCheckerboardBgColor and OztCheckerboardTileColor.
        {QStringLiteral("OztCheckerboardBrush"),
         CheckerboardBrush{Pair(0xFFF7F8FA, 0xFF18191E), Pair(0xFFE9ECF8, 0xFF222432)}},
    };
}

// The entries that are the same in every look.
QHash<QString, ThemeEntry> SharedResources()
{
    return {
        {QStringLiteral("OztSelectionToolbarGlassBrush"), Fixed(0xE6202020)},
        {QStringLiteral("OztSelectionToolbarGlassBorderBrush"), Fixed(0x38FFFFFF)},
        {QStringLiteral("OztSelectionToolbarSelectedBrush"), Fixed(0x1FFFFFFF)},
        {QStringLiteral("OztSelectionToolbarHoverBrush"), Fixed(0x14FFFFFF)},
        {QStringLiteral("OztSelectionToolbarPressedBrush"), Fixed(0x2BFFFFFF)},
        {QStringLiteral("OztAccentBrush"), Over(QStringLiteral("OztAccentColor"))},
        {QStringLiteral("OztWorkspaceSampleLightCanvasBrush"),
         Over(QStringLiteral("OztWorkspaceSampleLightCanvasColor"))},
        {QStringLiteral("OztWorkspaceSampleLightLineBrush"), Over(QStringLiteral("OztWorkspaceSampleLightLineColor"))},
        {QStringLiteral("OztWorkspaceSampleLightSidebarBrush"),
         Over(QStringLiteral("OztWorkspaceSampleLightSidebarColor"))},
        {QStringLiteral("OztWorkspaceSampleLightCardBrush"), Over(QStringLiteral("OztWorkspaceSampleLightCardColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkCanvasBrush"),
         Over(QStringLiteral("OztWorkspaceSampleDarkCanvasColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkLineBrush"), Over(QStringLiteral("OztWorkspaceSampleDarkLineColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkSidebarBrush"),
         Over(QStringLiteral("OztWorkspaceSampleDarkSidebarColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkCardBrush"), Over(QStringLiteral("OztWorkspaceSampleDarkCardColor"))},
        {QStringLiteral("OztAccentHoverBrush"), Over(QStringLiteral("OztAccentHoverColor"))},
        {QStringLiteral("OztAccentPressedBrush"), Over(QStringLiteral("OztAccentPressedColor"))},
        {QStringLiteral("OztBackgroundBrush"), Over(QStringLiteral("OztBackgroundColor"))},
        {QStringLiteral("OztCardBrush"), Over(QStringLiteral("OztCardColor"))},
        {QStringLiteral("OztPanelBrush"), Over(QStringLiteral("OztPanelColor"))},
        {QStringLiteral("OztCardFillBrush"), Over(QStringLiteral("OztCardFillColor"))},
        {QStringLiteral("OztSubtleBrush"), Over(QStringLiteral("OztSubtleColor"))},
        {QStringLiteral("OztTranslatingBadgeBrush"), Over(QStringLiteral("OztTranslatingBadgeColor"))},
        {QStringLiteral("OztNavBackgroundBrush"), Over(QStringLiteral("OztNavBackgroundColor"))},
        {QStringLiteral("OztNavActiveBrush"), Over(QStringLiteral("OztNavActiveColor"))},
        {QStringLiteral("OztNavActiveTextBrush"), Over(QStringLiteral("OztNavActiveTextColor"))},
        {QStringLiteral("OztNavActiveHintBrush"), Over(QStringLiteral("OztNavActiveHintColor"))},
        {QStringLiteral("OztBorderBrush"), Over(QStringLiteral("OztBorderColor"))},
        {QStringLiteral("OztSoftBorderBrush"), Over(QStringLiteral("OztSoftBorderColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztTextPrimaryColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztTextSecondaryColor"))},
        {QStringLiteral("OztTextMutedBrush"), Over(QStringLiteral("OztTextMutedColor"))},
        {QStringLiteral("OztTextTertiaryBrush"), Over(QStringLiteral("OztTextTertiaryColor"))},
        {QStringLiteral("OztSubTitleBrush"), Over(QStringLiteral("OztSubTitleColor"))},
        {QStringLiteral("OztCardTitleBrush"), Over(QStringLiteral("OztCardTitleColor"))},
        {QStringLiteral("OztDangerBrush"), Over(QStringLiteral("OztDangerColor"))},
        {QStringLiteral("OztDangerBgBrush"), Over(QStringLiteral("OztDangerBgColor"))},
        {QStringLiteral("OztOkBrush"), Over(QStringLiteral("OztOkColor"))},
        {QStringLiteral("OztOkBgBrush"), Over(QStringLiteral("OztOkBgColor"))},
        {QStringLiteral("OztOkBorderBrush"), Over(QStringLiteral("OztOkBorderColor"))},
        {QStringLiteral("OztIconBrush"), Over(QStringLiteral("OztTextPrimaryColor"))},
        {QStringLiteral("OztButtonHoverBrush"), Over(QStringLiteral("OztButtonHoverColor"))},
        {QStringLiteral("OztButtonPressedBrush"), Over(QStringLiteral("OztButtonPressedColor"))},
        {QStringLiteral("OztControlBarOuterBrush"), Over(QStringLiteral("OztControlBarOuterColor"))},
        {QStringLiteral("OztComboBoxBgBrush"), Over(QStringLiteral("OztComboBoxBgColor"))},
        {QStringLiteral("OztComboBoxHoverBrush"), Over(QStringLiteral("OztComboBoxHoverColor"))},
        {QStringLiteral("OztSeparatorBrush"), Over(QStringLiteral("OztSeparatorColor"))},
        {QStringLiteral("OztTooltipBgBrush"), Over(QStringLiteral("OztTooltipBgColor"))},
        {QStringLiteral("OztTooltipBorderBrush"), Over(QStringLiteral("OztTooltipBorderColor"))},
        {QStringLiteral("OztTooltipFgBrush"), Over(QStringLiteral("OztTooltipFgColor"))},
        {QStringLiteral("OztSizeLabelBackgroundBrush"), Over(QStringLiteral("OztSizeLabelBackgroundColor"))},
        {QStringLiteral("OztInputBgBrush"), Over(QStringLiteral("OztInputBgColor"))},
        {QStringLiteral("OztRowBgBrush"), Over(QStringLiteral("OztRowBgColor"))},
        {QStringLiteral("OztRowHoverBgBrush"), Over(QStringLiteral("OztRowHoverBgColor"))},
        {QStringLiteral("OztCardBorderBrush"), Over(QStringLiteral("OztCardBorderColor"))},
        {QStringLiteral("OztMagnifierBgBrush"), Over(QStringLiteral("OztMagnifierBgColor"))},
        {QStringLiteral("OztMagnifierInnerBrush"), Over(QStringLiteral("OztMagnifierInnerColor"))},
        {QStringLiteral("OztMagnifierTextBrush"), Over(QStringLiteral("OztMagnifierTextColor"))},
        {QStringLiteral("OztMagnifierSwatchBorderBrush"), Over(QStringLiteral("OztMagnifierSwatchBorderColor"))},
        {QStringLiteral("OztMagnifierCrossDarkBrush"), Over(QStringLiteral("OztMagnifierCrossDarkColor"))},
        {QStringLiteral("OztMagnifierCrossLightBrush"), Over(QStringLiteral("OztMagnifierCrossLightColor"))},
        {QStringLiteral("OztEyeIconBrush"), Over(QStringLiteral("OztEyeIconColor"))},
        {QStringLiteral("OztEyeOffBrush"), Over(QStringLiteral("OztEyeOffColor"))},
        {QStringLiteral("OztMenuBackgroundBrush"), Over(QStringLiteral("OztMenuBgColor"))},
        {QStringLiteral("OztMenuBorderBrush"), Over(QStringLiteral("OztMenuBorderColor"))},
        {QStringLiteral("OztMenuIconBrush"), Over(QStringLiteral("OztMenuIconColor"))},
        {QStringLiteral("OztMenuSeparatorBrush"), Over(QStringLiteral("OztMenuSeparatorColor"))},
        {QStringLiteral("OztTitleBarBrush"), Over(QStringLiteral("OztTitleBarColor"))},
        {QStringLiteral("OztControlOuterBrush"), Over(QStringLiteral("OztControlOuterColor"))},
        {QStringLiteral("OztNotchEmptyBrush"), Over(QStringLiteral("OztNotchEmptyColor"))},
        {QStringLiteral("OztChoiceTrackBrush"), Over(QStringLiteral("OztChoiceTrackColor"))},
        {QStringLiteral("OztChoiceTrackBorderBrush"), Over(QStringLiteral("OztChoiceTrackBorderColor"))},
        {QStringLiteral("OztChoiceSelectedBrush"), Over(QStringLiteral("OztChoiceSelectedColor"))},
        {QStringLiteral("OztChoiceSelectedBorderBrush"), Over(QStringLiteral("OztChoiceSelectedBorderColor"))},
        {QStringLiteral("OztChoiceSelectedHoverBrush"), Over(QStringLiteral("OztChoiceSelectedHoverColor"))},
        {QStringLiteral("OztChoiceSelectedPressedBrush"), Over(QStringLiteral("OztChoiceSelectedPressedColor"))},
        {QStringLiteral("OztChoiceTextBrush"), Over(QStringLiteral("OztChoiceTextColor"))},
        {QStringLiteral("OztChoiceMutedBrush"), Over(QStringLiteral("OztChoiceMutedColor"))},
        {QStringLiteral("OztChoiceHoverBrush"), Over(QStringLiteral("OztChoiceHoverColor"))},
        {QStringLiteral("OztChoicePressedBrush"), Over(QStringLiteral("OztChoicePressedColor"))},
        {QStringLiteral("OztChoiceAccentBrush"), Over(QStringLiteral("OztChoiceAccentColor"))},
        {QStringLiteral("OztSegmentedCheckedBgBrush"), Over(QStringLiteral("OztSegmentedCheckedBgColor"))},
        {QStringLiteral("OztSegmentedCheckedTextBrush"), Over(QStringLiteral("OztSegmentedCheckedTextColor"))},
        {QStringLiteral("OztBadgeBgBrush"), Over(QStringLiteral("OztBadgeBgColor"))},
        {QStringLiteral("OztBadgeBgHoverBrush"), Over(QStringLiteral("OztBadgeBgHoverColor"))},
        {QStringLiteral("OztBadgeTextBrush"), Over(QStringLiteral("OztBadgeTextColor"))},
        {QStringLiteral("OztSearchMarkBrush"), Over(QStringLiteral("OztSearchMarkColor"))},
        {QStringLiteral("OztMarkHlBrush"), Over(QStringLiteral("OztMarkHlColor"))},
        {QStringLiteral("OztAccentSoftBrush"), Over(QStringLiteral("OztAccentSoftColor"))},
        {QStringLiteral("OztWarnBrush"), Over(QStringLiteral("OztWarnColor"))},
        {QStringLiteral("OztWarnBgBrush"), Over(QStringLiteral("OztWarnBgColor"))},
        {QStringLiteral("OztChartSeries1Brush"), Over(QStringLiteral("OztChartSeries1Color"))},
        {QStringLiteral("OztChartSeries2Brush"), Over(QStringLiteral("OztChartSeries2Color"))},
        {QStringLiteral("OztChartSeries3Brush"), Over(QStringLiteral("OztChartSeries3Color"))},
        {QStringLiteral("OztChartSeries4Brush"), Over(QStringLiteral("OztChartSeries4Color"))},
        {QStringLiteral("OztChartSeries5Brush"), Over(QStringLiteral("OztChartSeries5Color"))},
        {QStringLiteral("OztChartSeries1LineBrush"), Over(QStringLiteral("OztChartSeries1LineColor"))},
        {QStringLiteral("OztChartSeries2LineBrush"), Over(QStringLiteral("OztChartSeries2LineColor"))},
        {QStringLiteral("OztChartSeries3LineBrush"), Over(QStringLiteral("OztChartSeries3LineColor"))},
        {QStringLiteral("OztChartSeries4LineBrush"), Over(QStringLiteral("OztChartSeries4LineColor"))},
        {QStringLiteral("OztChartSeries5LineBrush"), Over(QStringLiteral("OztChartSeries5LineColor"))},
        {QStringLiteral("OztStatusTextBrush"), Over(QStringLiteral("OztStatusTextColor"))},
        {QStringLiteral("OztStatusBgBrush"), Over(QStringLiteral("OztStatusBgColor"))},
        {QStringLiteral("OztStatusErrorBgBrush"), Over(QStringLiteral("OztStatusErrorBgColor"))},
        {QStringLiteral("OztCheckerboardBgBrush"), Over(QStringLiteral("OztCheckerboardBgColor"))},
        {QStringLiteral("OztCheckerboardTileBrush"), Over(QStringLiteral("OztCheckerboardTileColor"))},
        {QStringLiteral("OztStatusOverlayHoverBrush"), Fixed(0x26FFFFFF)},
        {QStringLiteral("OztStatusOverlayPressBrush"), Fixed(0x40FFFFFF)},
        {QStringLiteral("OztPreviewMaskBrush"), Fixed(0x60000000)},
        {QStringLiteral("OztPreviewStageBrush"), Fixed(0xFF7A7A80)},
        {QStringLiteral("OztPreviewContentBrush"), Fixed(0xFF8E8E95)},
        {QStringLiteral("OztPreviewStageHoverBrush"), Fixed(0xFF868690)},
        {QStringLiteral("OztTitleBarCloseBrush"), Fixed(0xFFF95353)},
        {QStringLiteral("OztTitleBarClosePressedBrush"), Fixed(0xFFE04040)},
        {QStringLiteral("OztTitleBarCloseTextBrush"), Fixed(0xFFFFFFFF)},
        {QStringLiteral("OztRecRedBrush"), Fixed(0xFFFF5152)},
        {QStringLiteral("OztRecAmberBrush"), Fixed(0xFFFF9F0A)},
        {QStringLiteral("OztHudBgBrush"), Fixed(0xCC1C1C1E)},
        {QStringLiteral("OztHudBorderBrush"), Fixed(0x32FFFFFF)},
        {QStringLiteral("OztHudFgBrush"), Fixed(0xFFFFFFFF)},
        {QStringLiteral("OztHudRippleStrokeBrush"), Fixed(0xE6FFFFFF)},
        {QStringLiteral("OztHudRippleFillBrush"), Fixed(0x2EFFFFFF)},
        {QStringLiteral("OztHudShadow"), Controls::BoxShadows{{0, 4, 12, 0, QColor::fromRgba(0x46000000)}}},
        {QStringLiteral("OztShadowOverlay"), Controls::BoxShadows{{0, 6, 20, 0, QColor::fromRgba(0x38000000)}}},
        {QStringLiteral("OztDarkPillBgBrush"), Fixed(0xFF000000)},
        {QStringLiteral("OztDarkPillBorderBrush"), Fixed(0x38FFFFFF)},
        {QStringLiteral("OztDarkPillFgBrush"), Fixed(0xFFFFFFFF)},
        {QStringLiteral("OztDarkPillLabelBrush"), Fixed(0xB8FFFFFF)},
        {QStringLiteral("OztPlayerBgBrush"), Over(QStringLiteral("OztPlayerBgColor"))},
        {QStringLiteral("OztPlayerProgressBrush"), Fixed(0xFF797EFE)},
        {QStringLiteral("OztPlayerDangerBrush"), Fixed(0xFFFF5152)},
        {QStringLiteral("OztPlayerDangerBgBrush"), Fixed(0x30FF5152)},
        {QStringLiteral("OztPlayerDangerTextBrush"), Fixed(0xFFFFCCCC)},
        {QStringLiteral("OztOcrEditBrush"), Fixed(0xFFE8862B)},
        {QStringLiteral("OztOcrEditSoftBrush"), Fixed(0x1FE8862B)},
        {QStringLiteral("OztOcrEditHoverBrush"), Fixed(0x3DE8862B)},
        {QStringLiteral("OztOcrHoverBrush"), Fixed(0x0F797EFE)},
        {QStringLiteral("OztOcrSelectionBrush"), Fixed(0x80797EFE)},
        {QStringLiteral("OztOcrSelectionMutedBrush"), Fixed(0x40828282)},
        {QStringLiteral("OztOcrOkBrush"), Fixed(0xFF10B981)},
        {QStringLiteral("OztOcrBadBrush"), Fixed(0xFFEF4444)},
        {QStringLiteral("OztOcrProgressStartColor"), Same(0xFF4219F2)},
        {QStringLiteral("OztOcrProgressEndColor"), Same(0xFF9D86FF)},
        {QStringLiteral("OztOcrShimmerClearColor"), Same(0x00FFFFFF)},
        {QStringLiteral("OztOcrShimmerColor"), Same(0x73FFFFFF)},
        {QStringLiteral("OztOcrOkSoftBrush"), Fixed(0x1A10B981)},
    };
}

// Measures of the shared control resources.
QHash<QString, ThemeEntry> ControlMeasures()
{
    return {
        {QStringLiteral("OztRadiusSmall"), Controls::CornerRadius(4)},
        {QStringLiteral("OztRadiusControl"), Controls::CornerRadius(12)},
        {QStringLiteral("OztRadiusCard"), Controls::CornerRadius(28)},
        {QStringLiteral("OztRadiusSidebar"), Controls::CornerRadius(20)},
        {QStringLiteral("OztRadiusHero"), Controls::CornerRadius(28)},
        {QStringLiteral("OztRadiusToolbar"), Controls::CornerRadius(20)},
        {QStringLiteral("OztRadiusToolbarInner"), Controls::CornerRadius(19)},
        {QStringLiteral("OztRadiusToolButton"), Controls::CornerRadius(14)},
        {QStringLiteral("OztRadiusToolPanel"), Controls::CornerRadius(16)},
        {QStringLiteral("OztRadiusSegmentInner"), Controls::CornerRadius(10)},
    };
}

QHash<QString, ThemeEntry> ApplicationEntries()
{
    QHash<QString, ThemeEntry> entries;
    entries.reserve(320);
    Add(entries, VariantColours());
    Add(entries, VariantResources());
    Add(entries, SharedResources());
    Add(entries, ControlMeasures());
    return entries;
}

// Workspace windows show their own palette through the application's keys,
// with the previews, brushes, shadows and durations of their own.
QHash<QString, ThemeEntry> WorkspaceEntries()
{
    using std::chrono::milliseconds;
    return {
        // The theme tiles' previews, the same in every variant.
        {QStringLiteral("OztWorkspaceSampleLightCanvasBrush"),
         Over(QStringLiteral("OztWorkspaceSampleLightCanvasColor"))},
        {QStringLiteral("OztWorkspaceSampleLightSidebarBrush"),
         Over(QStringLiteral("OztWorkspaceSampleLightSidebarColor"))},
        {QStringLiteral("OztWorkspaceSampleLightCardBrush"), Over(QStringLiteral("OztWorkspaceSampleLightCardColor"))},
        {QStringLiteral("OztWorkspaceSampleLightLineBrush"), Over(QStringLiteral("OztWorkspaceSampleLightLineColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkCanvasBrush"),
         Over(QStringLiteral("OztWorkspaceSampleDarkCanvasColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkSidebarBrush"),
         Over(QStringLiteral("OztWorkspaceSampleDarkSidebarColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkCardBrush"), Over(QStringLiteral("OztWorkspaceSampleDarkCardColor"))},
        {QStringLiteral("OztWorkspaceSampleDarkLineBrush"), Over(QStringLiteral("OztWorkspaceSampleDarkLineColor"))},
        // The application's keys, over the workspace palette.
        {QStringLiteral("OztBackgroundBrush"), Over(QStringLiteral("OztWorkspaceCanvasColor"))},
        {QStringLiteral("OztTitleBarBrush"), Over(QStringLiteral("OztWorkspaceCanvasColor"))},
        {QStringLiteral("OztPanelBrush"), Over(QStringLiteral("OztWorkspaceCanvasColor"))},
        {QStringLiteral("OztCardFillBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztCardBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztCardBorderThickness"), ThemeThickness{Uniform(1), Uniform(1)}},
        {QStringLiteral("OztBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztSoftBorderBrush"), Over(QStringLiteral("OztWorkspaceDividerColor"))},
        {QStringLiteral("OztInputBgBrush"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztComboBoxBgBrush"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztComboBoxHoverBrush"), Over(QStringLiteral("OztWorkspaceHoverColor"))},
        {QStringLiteral("OztRowBgBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztRowHoverBgBrush"), Over(QStringLiteral("OztWorkspaceHoverColor"))},
        {QStringLiteral("OztTextPrimaryBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztCardTitleBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztTextSecondaryBrush"), Over(QStringLiteral("OztWorkspaceSecondaryColor"))},
        {QStringLiteral("OztSubTitleBrush"), Over(QStringLiteral("OztWorkspaceSecondaryColor"))},
        {QStringLiteral("OztTextMutedBrush"), Over(QStringLiteral("OztWorkspaceMutedColor"))},
        {QStringLiteral("OztTextTertiaryBrush"), Over(QStringLiteral("OztWorkspaceMutedColor"))},
        {QStringLiteral("OztNavActiveBrush"), Over(QStringLiteral("OztWorkspaceSelectedColor"))},
        {QStringLiteral("OztNavActiveTextBrush"), Over(QStringLiteral("OztWorkspaceBrandTextColor"))},
        {QStringLiteral("OztNavActiveHintBrush"), Over(QStringLiteral("OztWorkspaceBrandTextColor"))},
        {QStringLiteral("OztMenuBackgroundBrush"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztMenuBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztTooltipBgBrush"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztTooltipFgBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztTooltipBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        // Brushes of the workspace windows only.
        {QStringLiteral("OztWorkspaceSidebarBrush"), Over(QStringLiteral("OztWorkspaceSidebarColor"))},
        {QStringLiteral("OztWorkspaceBrandTextBrush"), Over(QStringLiteral("OztWorkspaceBrandTextColor"))},
        {QStringLiteral("OztWorkspaceSelectedBrush"), Over(QStringLiteral("OztWorkspaceSelectedColor"))},
        {QStringLiteral("OztWorkspaceScrimBrush"), Over(QStringLiteral("OztWorkspaceScrimColor"))},
        // The same colours as OztWorkspaceGlowColor and OztWorkspaceGlowClearColor.
        {QStringLiteral("OztWorkspaceGlowBrush"),
         RadialGradientBrush{
             {0.5, 0.5}, 0.5, Stops({{0, 0x24797EFE}, {1, 0x00797EFE}}), Stops({{0, 0x28797EFE}, {1, 0x00797EFE}})}},
        {QStringLiteral("OztSkyDayTextBrush"), Over(QStringLiteral("OztSkyDayTextColor"))},
        {QStringLiteral("OztSkyDuskTextBrush"), Over(QStringLiteral("OztSkyDuskTextColor"))},
        {QStringLiteral("OztSkyNightTextBrush"), Over(QStringLiteral("OztSkyNightTextColor"))},
        {QStringLiteral("OztSkyActionFillBrush"), Over(QStringLiteral("OztSkyActionFillColor"))},
        {QStringLiteral("OztSkyActionHoverBrush"), Over(QStringLiteral("OztSkyActionHoverColor"))},
        // Fixed in every variant.
        {QStringLiteral("OztWorkspaceCardShadow"), Controls::BoxShadows{{0, 2, 8, 0, QColor::fromRgba(0x05000000)}}},
        {QStringLiteral("OztWorkspaceSidebarShadow"),
         Controls::BoxShadows{{0, 4, 20, 0, QColor::fromRgba(0x08000000)}}},
        {QStringLiteral("OztMotionFastDuration"), ThemeDuration{milliseconds(150)}},
        {QStringLiteral("OztMotionPageDuration"), ThemeDuration{milliseconds(220)}},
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

QHash<QString, ThemeEntry> StickerOverlayEntries()
{
    return {
        {QStringLiteral("OztStickerOverlayFrameBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztStickerOverlayPlateBrush"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztStickerOverlayTextBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztStickerOverlayMutedBrush"), Over(QStringLiteral("OztWorkspaceMutedColor"))},
    };
}

QHash<QString, ThemeEntry> HistoryViewerEntries()
{
    return {
        {QStringLiteral("OztHistoryViewerSurfaceBrush"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztHistoryViewerShadow"), Controls::BoxShadows{{0, 6, 20, 0, QColor::fromRgba(0x40000000)}}},
        {QStringLiteral("OztHistoryMatchShadow"), Controls::BoxShadows{{0, 4, 12, 0, QColor::fromRgba(0x33000000)}}},
    };
}

QHash<QString, ThemeEntry> WorkspaceMenuEntries()
{
    return {
        {QStringLiteral("OztMenuKeyGestureConverter"), KeyGestureConverter{}},
        {QStringLiteral("OztMenuChevronGeometry"),
         PathGeometry{QStringLiteral("M 1,0 10,10 l -9,10 -1,-1 L 8,10 -0,1 Z")}},
        {QStringLiteral("OztMenuBackgroundBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztMenuBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
    };
}

QHash<QString, ThemeEntry> WorkspaceFlyoutEntries()
{
    return {
        {QStringLiteral("OztOcrFixShadow"), Controls::BoxShadows{{0, 4, 14, 0, QColor::fromRgba(0x2E0F172A)}}},
        {QStringLiteral("OztOcrToastShadow"), Controls::BoxShadows{{0, 4, 16, 0, QColor::fromRgba(0x26000000)}}},
        {QStringLiteral("OztOcrGrowShadow"), Controls::BoxShadows{{0, 8, 24, 0, QColor::fromRgba(0x30000000)}}},
    };
}

QHash<QString, ThemeEntry> WorkspaceAiEntries()
{
    return {
        {QStringLiteral("OztWorkspaceAiScope"), ThemeFlag{true}},
        {QStringLiteral("OztCardBrush"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztCardFillHoverBrush"), Over(QStringLiteral("OztWorkspaceHoverColor"))},
        {QStringLiteral("OztChatListBg"), Over(QStringLiteral("OztWorkspaceCanvasColor"))},
        {QStringLiteral("OztChatBubbleAiBg"), Over(QStringLiteral("OztWorkspaceCardColor"))},
        {QStringLiteral("OztChatBubbleUserBg"), Over(QStringLiteral("OztWorkspaceSelectedColor"))},
        {QStringLiteral("OztChatBubbleUserBorder"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztChatBubbleUserText"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztImagePreviewBg"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztFloatBtnBg"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztFloatBtnBorder"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztFloatBtnText"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztInputBg"), Over(QStringLiteral("OztWorkspaceFieldColor"))},
        {QStringLiteral("OztToastBgBrush"), Over(QStringLiteral("OztWorkspaceElevatedColor"))},
        {QStringLiteral("OztToastBorderBrush"), Over(QStringLiteral("OztWorkspaceBorderColor"))},
        {QStringLiteral("OztToastTextBrush"), Over(QStringLiteral("OztWorkspaceTextColor"))},
        {QStringLiteral("OztToastIconBrush"), Over(QStringLiteral("OztOkColor"))},
        {QStringLiteral("OztScrollThumbBrush"), FollowingBrush{QStringLiteral("OztWorkspaceMutedColor"), 0.27}},
        {QStringLiteral("OztScrollThumbHoverBrush"), FollowingBrush{QStringLiteral("OztWorkspaceMutedColor"), 0.56}},
        {QStringLiteral("OztAiPromptShadow"), Controls::BoxShadows{{0, 2, 8, 0, QColor::fromRgba(0x12000000)},
                                                                   {0, 10, 24, 0, QColor::fromRgba(0x1E000000)}}},
        {QStringLiteral("OztAiInputShadow"), Controls::BoxShadows{{0, 2, 10, 0, QColor::fromRgba(0x0A000000)}}},
        {QStringLiteral("OztAiToastShadow"), Controls::BoxShadows{{0, 4, 16, 0, QColor::fromRgba(0x33000000)}}},
        {QStringLiteral("OztAiMentionShadow"), Controls::BoxShadows{{0, 8, 24, 0, QColor::fromRgba(0x1E000000)}}},
    };
}

} // namespace

ThemeDictionary::ThemeDictionary(QHash<QString, ThemeEntry> entries, ThemeScope scope)
    : m_entries(std::move(entries))
    , m_scope(scope)
{}

std::shared_ptr<ThemeDictionary> ThemeDictionary::CopyOf(ThemeScope scope)
{
    return std::shared_ptr<ThemeDictionary>(new ThemeDictionary(Of(scope).m_entries, scope));
}

void ThemeDictionary::Define(const QString& key, ThemeEntry entry)
{
    m_entries.insert(key, std::move(entry));
    for (QHash<QString, QBrush>& built : m_built)
        built.remove(key);
    m_geometry.remove(key);
}

std::optional<QPainterPath> ThemeDictionary::Geometry(const QString& key) const
{
    if (const auto it = m_geometry.constFind(key); it != m_geometry.cend())
        return *it;
    const auto* geometry = std::get_if<PathGeometry>(Entry(key));
    std::optional<QPainterPath> parsed = geometry ? Controls::PathMarkup::Parse(geometry->Data) : std::nullopt;
    m_geometry.insert(key, parsed);
    return parsed;
}

QString KeyGestureConverter::Convert(const QVariant& gesture) const
{
    if (gesture.typeId() != QMetaType::QKeySequence)
        return {};
    return gesture.value<QKeySequence>().toString(QKeySequence::NativeText);
}

const ThemeDictionary& ThemeDictionary::Application()
{
    static const ThemeDictionary dictionary(ApplicationEntries(), ThemeScope::Application);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::Workspace()
{
    static const ThemeDictionary dictionary(WorkspaceEntries(), ThemeScope::Workspace);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::Toolbar()
{
    static const ThemeDictionary dictionary(ToolbarEntries(), ThemeScope::Toolbar);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::StickerOverlay()
{
    static const ThemeDictionary dictionary(StickerOverlayEntries(), ThemeScope::StickerOverlay);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::HistoryViewer()
{
    static const ThemeDictionary dictionary(HistoryViewerEntries(), ThemeScope::HistoryViewer);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::WorkspaceMenus()
{
    static const ThemeDictionary dictionary(WorkspaceMenuEntries(), ThemeScope::WorkspaceMenus);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::WorkspaceFlyouts()
{
    static const ThemeDictionary dictionary(WorkspaceFlyoutEntries(), ThemeScope::WorkspaceFlyouts);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::WorkspaceAi()
{
    static const ThemeDictionary dictionary(WorkspaceAiEntries(), ThemeScope::WorkspaceAi);
    return dictionary;
}

const ThemeDictionary& ThemeDictionary::Of(ThemeScope scope)
{
    switch (scope) {
    case ThemeScope::Workspace:
        return Workspace();
    case ThemeScope::Toolbar:
        return Toolbar();
    case ThemeScope::StickerOverlay:
        return StickerOverlay();
    case ThemeScope::HistoryViewer:
        return HistoryViewer();
    case ThemeScope::WorkspaceMenus:
        return WorkspaceMenus();
    case ThemeScope::WorkspaceFlyouts:
        return WorkspaceFlyouts();
    case ThemeScope::WorkspaceAi:
        return WorkspaceAi();
    case ThemeScope::Application:
        break;
    }
    return Application();
}

std::optional<ThemeEntry> ThemeDictionary::Find(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

const ThemeEntry* ThemeDictionary::Entry(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

QBrush ThemeDictionary::Built(const QString& key, ThemeVariant variant, const std::function<QBrush()>& build) const
{
    QHash<QString, QBrush>& built = m_built[variant == ThemeVariant::Dark ? 1 : 0];
    auto it = built.find(key);
    if (it == built.end())
        it = built.insert(key, build());
    return *it;
}

} // namespace Ostrane::Themes
