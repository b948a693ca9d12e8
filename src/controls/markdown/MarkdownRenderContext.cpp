#include "controls/markdown/MarkdownRenderContext.h"

#include "controls/ContinuousBorder.h"
#include "controls/markdown/MarkdownBorder.h"
#include "themes/ThemeResolver.h"

#include <cmath>

namespace Ostrane::Controls {

namespace {

struct BrushRule
{
    QBrush MarkdownRenderContext::*Brush;
    QStringList ThemeKeys;
    QRgb Dark;
    QRgb Light;
    const char* WorkspaceKey;
};

const BrushRule Rules[] = {
    {&MarkdownRenderContext::PrimaryBrush,
     {QStringLiteral("OztTextPrimaryColor")},
     0xFFF1F5F9,
     0xFF0F172A,
     "OztWorkspaceTextColor"},
    {&MarkdownRenderContext::SecondaryBrush,
     {QStringLiteral("OztTextSecondaryColor")},
     0xFF94A3B8,
     0xFF475569,
     "OztWorkspaceSecondaryColor"},
    {&MarkdownRenderContext::MutedBrush,
     {QStringLiteral("OztTextMutedColor")},
     0xFF64748B,
     0xFF94A3B8,
     "OztWorkspaceMutedColor"},
    {&MarkdownRenderContext::AccentBrush,
     {QStringLiteral("OztCardTitleColor"), QStringLiteral("OztAccentColor")},
     0xFFA08BF8,
     0xFF4219F2,
     "OztWorkspaceBrandTextColor"},
    {&MarkdownRenderContext::TintBrush, {}, 0x32FFFFFF, 0x14000000, "OztWorkspaceSelectedColor"},
    {&MarkdownRenderContext::CodeBackgroundBrush, {}, 0xFF161622, 0xFFF8FAFC, "OztWorkspaceFieldColor"},
    {&MarkdownRenderContext::CodeBorderBrush, {}, 0xFF2E2E40, 0xFFE2E8F0, "OztWorkspaceBorderColor"},
    // In workspace appearance the table border is the code border.
    {&MarkdownRenderContext::TableBorderBrush, {}, 0xFF2E2E40, 0xFFE2E8F0, "OztWorkspaceBorderColor"},
    {&MarkdownRenderContext::HeaderBackgroundBrush, {}, 0xFF232332, 0xFFEEF2F6, "OztWorkspaceHoverColor"},
    {&MarkdownRenderContext::StripeBrush, {}, 0xFF1A1A26, 0xFFF9FAFB, "OztWorkspaceFieldColor"},
    {&MarkdownRenderContext::RuleBrush, {}, 0xFF2E2E40, 0xFFE2E8F0, "OztWorkspaceDividerColor"},
};

} // namespace

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

MarkdownRenderContext::MarkdownRenderContext(QWidget* owner, bool isDark,
                                             std::optional<Themes::ThemeVariant> themeVariant, double baseFontSize,
                                             QString codeFontFamily, bool compact, double lineHeightRatio,
                                             bool workspace)
    : m_owner(owner)
    , m_isDark(isDark)
    , m_themeVariant(themeVariant)
    , m_baseFontSize(baseFontSize)
    , m_codeFontFamily(std::move(codeFontFamily))
    , m_compact(compact)
    , m_lineHeightRatio(lineHeightRatio)
    , m_workspace(workspace)
{
    ResolveBrushes([this](const QString& key) -> std::optional<QColor> {
        if (const std::optional<QBrush> brush = TryFindThemedBrush(key))
            return brush->color();
        return std::nullopt;
    });
}

MarkdownRenderContext::MarkdownRenderContext(const ColorLookup& lookup, bool isDark, double baseFontSize,
                                             QString codeFontFamily, bool compact, double lineHeightRatio,
                                             bool workspace)
    : m_isDark(isDark)
    , m_baseFontSize(baseFontSize)
    , m_codeFontFamily(std::move(codeFontFamily))
    , m_compact(compact)
    , m_lineHeightRatio(lineHeightRatio)
    , m_workspace(workspace)
{
    ResolveBrushes(lookup);
}

void MarkdownRenderContext::ResolveBrushes(const ColorLookup& lookup)
{
    for (const BrushRule& rule : Rules) {
        QBrush brush(QColor::fromRgba(m_isDark ? rule.Dark : rule.Light));
        for (const QString& key : rule.ThemeKeys) {
            if (const std::optional<QColor> color = lookup(key)) {
                brush = QBrush(*color);
                break;
            }
        }
        if (m_workspace) {
            if (const std::optional<QColor> color = lookup(QString::fromLatin1(rule.WorkspaceKey)))
                brush = QBrush(*color);
        }
        this->*rule.Brush = brush;
    }
}

QStringList MarkdownRenderContext::CodeFontFamilies() const
{
    QStringList families;
    for (const QString& name : m_codeFontFamily.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
            families.append(trimmed);
    }
    return families;
}

double MarkdownRenderContext::ParagraphLineRatio() const
{
    if (m_lineHeightRatio > 0)
        return m_lineHeightRatio;
    return m_compact ? 1.6 : 1.55;
}

double MarkdownRenderContext::BodyLineHeight() const
{
    return RoundHalfEven(m_baseFontSize * ParagraphLineRatio());
}

Themes::ThemeVariant MarkdownRenderContext::LookupVariant() const
{
    if (m_themeVariant)
        return *m_themeVariant;
    const auto& resolver = Themes::ThemeResolver::Instance();
    return m_owner ? resolver.VariantOf(m_owner) : resolver.ActualVariant();
}

std::optional<QBrush> MarkdownRenderContext::TryFindThemedBrush(const QString& key) const
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    // The owner's scopes first, then the application's own dictionary.
    std::optional<Themes::ThemeEntry> entry = m_owner ? resolver.Resolve(m_owner, key) : std::nullopt;
    if (!entry || !std::holds_alternative<Themes::ThemeColor>(*entry))
        entry = resolver.Resolve(key);
    if (!entry)
        return std::nullopt;
    if (const auto* color = std::get_if<Themes::ThemeColor>(&*entry))
        return QBrush(color->For(LookupVariant()));
    return std::nullopt;
}

QWidget* MarkdownRenderContext::Surface(MarkdownBorder* border, bool squareLeft) const
{
    if (!m_workspace || !border)
        return border;
    const auto& resolver = Themes::ThemeResolver::Instance();
    const QString key = QStringLiteral("OztRadiusControl");
    const auto radius = m_owner ? resolver.ResolveCornerRadius(m_owner, key) : resolver.ResolveCornerRadius(key);
    CornerRadius corners = radius.value_or(CornerRadius(0));
    if (squareLeft) {
        corners.TopLeft = 0;
        corners.BottomLeft = 0;
    }
    auto* surface = new ContinuousBorder;
    surface->SetBackground(border->Background());
    surface->SetBorderBrush(border->BorderBrush());
    surface->SetBorderThickness(border->BorderThickness());
    surface->SetPadding(border->Padding());
    surface->SetCornerRadius(corners);
    surface->setProperty(MarkdownBorder::MarginProperty, border->property(MarkdownBorder::MarginProperty));
    surface->setSizePolicy(border->sizePolicy());
    surface->SetChild(border->TakeChild());
    delete border;
    return surface;
}

} // namespace Ostrane::Controls
