#pragma once

#include "controls/text/SelectableDocumentBlock.h"
#include "themes/ThemeVariant.h"

#include <optional>

namespace Ostrane::Controls {

// Markdown rendered as selectable text. Its theme override is the variant
// it renders for instead of the application's (none: follow it).
class SelectableMarkdownTextBlock : public SelectableDocumentBlock
{
    Q_OBJECT

public:
    static constexpr double BaseFontSize = 15;

    explicit SelectableMarkdownTextBlock(QWidget* parent = nullptr);

    QString Markdown() const { return m_markdown; }
    void SetMarkdown(const QString& markdown);

    std::optional<Themes::ThemeVariant> ThemeOverride() const { return m_themeOverride; }
    void SetThemeOverride(std::optional<Themes::ThemeVariant> variant) { m_themeOverride = variant; }

    // Renders the current Markdown again from scratch.
    void RebuildAll();

    // The desired size after a measure at that width with unbounded height
    // (DIP, margin included).
    QSizeF MeasureAt(double width);

private:
    QString m_markdown;
    std::optional<Themes::ThemeVariant> m_themeOverride;
};

} // namespace Ostrane::Controls
