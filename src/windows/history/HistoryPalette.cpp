#include "windows/history/HistoryPalette.h"

#include "themes/ThemeResolver.h"

#include <QHash>

namespace Ostrane::Windows {

using Themes::ThemeResolver;
using Themes::ThemeVariant;

namespace {

struct Pair
{
    QRgb Light;
    QRgb Dark;
};

const QHash<QString, Pair>& Fallbacks()
{
    static const QHash<QString, Pair> table{
        {QStringLiteral("OztTitleBarBrush"), {0xFFF6F5FA, 0xFF1F1D26}},
        {QStringLiteral("OztSoftBorderBrush"), {0xFFE6E3EE, 0xFF383242}},
        {QStringLiteral("OztBackgroundBrush"), {0xFFFBFAFD, 0xFF1B1A21}},
        {QStringLiteral("OztPanelBrush"), {0xFFF1EFF6, 0xFF23212B}},
        {QStringLiteral("OztCardFillBrush"), {0xFFFFFFFF, 0xFF292632}},
        {QStringLiteral("OztBorderBrush"), {0xFFC9C4D6, 0xFF544D62}},
        {QStringLiteral("OztAccentBrush"), {0xFF797EFE, 0xFF797EFE}},
        {QStringLiteral("OztInputBgBrush"), {0xFFF3F2F7, 0xFF201E27}},
        {QStringLiteral("OztTextPrimaryBrush"), {0xFF282533, 0xFFF3F0FA}},
        {QStringLiteral("OztTextSecondaryBrush"), {0xFF595364, 0xFFC7C1D2}},
        {QStringLiteral("OztTextTertiaryBrush"), {0xFF847E90, 0xFF9C96A8}},
        {QStringLiteral("OztTextMutedBrush"), {0xFF9A95A5, 0xFF85808F}},
        {QStringLiteral("OztSubTitleBrush"), {0xFF3A3645, 0xFFE2DEEA}},
        {QStringLiteral("OztMenuBackgroundBrush"), {0xFFFFFFFF, 0xFF2B2833}},
        {QStringLiteral("OztBadgeBgBrush"), {0x26797EFE, 0x33797EFE}},
        {QStringLiteral("OztBadgeTextBrush"), {0xFF5A5FD6, 0xFFB9BBFF}},
        {QStringLiteral("OztHistoryViewerSurfaceBrush"), {0xF2FFFFFF, 0xF22B2833}},
        {QStringLiteral("OztDangerBrush"), {0xFFDC2626, 0xFFF87171}},
    };
    return table;
}

} // namespace

QColor HistoryPalette::Color(const QWidget* from, const QString& key)
{
    const Pair pair = Fallbacks().value(key, {0xFF808080, 0xFF808080});
    const bool dark = ThemeResolver::Instance().VariantOf(from) == ThemeVariant::Dark;
    return ThemeResolver::Instance().BrushColorOr(from, key, QColor::fromRgba(dark ? pair.Dark : pair.Light));
}

QString HistoryPalette::Css(const QWidget* from, const QString& key)
{
    return Color(from, key).name(QColor::HexArgb);
}

double HistoryPalette::RadiusControl(const QWidget*)
{
    const auto radius = ThemeResolver::Instance().ResolveCornerRadius(QStringLiteral("OztRadiusControl"));
    return radius ? radius->TopLeft : 8.0;
}

double HistoryPalette::RadiusSmall(const QWidget*)
{
    const auto radius = ThemeResolver::Instance().ResolveCornerRadius(QStringLiteral("OztRadiusSmall"));
    return radius ? radius->TopLeft : 4.0;
}

} // namespace Ostrane::Windows
