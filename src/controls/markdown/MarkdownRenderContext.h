#pragma once

#include "themes/ThemeVariant.h"

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Controls {

class MarkdownBorder;

// What the inline formatter and the block builders colour and size with, made
// once per render pass of a Markdown control and not updated afterwards.
class MarkdownRenderContext
{
public:
    // The code font as written; the installed font substitutions map it.
    static constexpr const char* DefaultCodeFontFamily = "Cascadia Code, Consolas, Courier New, monospace";
    // A colour theme key's value, none when missing or not a colour.
    using ColorLookup = std::function<std::optional<QColor>(const QString& key)>;

    MarkdownRenderContext(QWidget* owner, bool isDark, std::optional<Themes::ThemeVariant> themeVariant,
                          double baseFontSize, QString codeFontFamily, bool compact, double lineHeightRatio,
                          bool workspace);
    // The palette from lookup instead of the theme resolver.
    MarkdownRenderContext(const ColorLookup& lookup, bool isDark, double baseFontSize, QString codeFontFamily,
                          bool compact, double lineHeightRatio, bool workspace);

    QWidget* Owner() const { return m_owner; }
    bool IsDark() const { return m_isDark; }
    std::optional<Themes::ThemeVariant> ThemeVariant() const { return m_themeVariant; }
    double BaseFontSize() const { return m_baseFontSize; }
    const QString& CodeFontFamily() const { return m_codeFontFamily; }
    // The code font's names in order; the font substitutions map them.
    QStringList CodeFontFamilies() const;
    bool Compact() const { return m_compact; }
    double LineHeightRatio() const { return m_lineHeightRatio; }
    bool Workspace() const { return m_workspace; }

    QBrush PrimaryBrush;
    QBrush SecondaryBrush;
    QBrush MutedBrush;
    QBrush AccentBrush;
    QBrush TintBrush;
    QBrush CodeBackgroundBrush;
    QBrush CodeBorderBrush;
    QBrush TableBorderBrush;
    QBrush HeaderBackgroundBrush;
    QBrush StripeBrush;
    QBrush RuleBrush;

    double ParagraphLineRatio() const;
    double BodyLineHeight() const;

    // A colour resource for the context's variant (else the owner's) as a
    // solid brush; a brush or any other value counts as not found.
    std::optional<QBrush> TryFindThemedBrush(const QString& key) const;
    // In workspace appearance the border's content moves into a continuous-
    // corner border with the theme's control radius (left corners square
    // when asked); otherwise the border itself.
    QWidget* Surface(MarkdownBorder* border, bool squareLeft) const;

private:
    void ResolveBrushes(const ColorLookup& lookup);
    Themes::ThemeVariant LookupVariant() const;

    QPointer<QWidget> m_owner;
    bool m_isDark = false;
    std::optional<Themes::ThemeVariant> m_themeVariant;
    double m_baseFontSize = 14;
    QString m_codeFontFamily;
    bool m_compact = false;
    double m_lineHeightRatio = 0;
    bool m_workspace = false;
};

// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double value);

} // namespace Ostrane::Controls
