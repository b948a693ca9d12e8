#pragma once

#include "controls/text/SelectableDocumentBlock.h"
#include "themes/ThemeVariant.h"

#include <QStringList>

#include <optional>

namespace Ostrane::Controls {

class CrossBlockSelectionController;

// Markdown rendered as selectable text, with one selection over all of its
// text blocks (Ctrl+C copies it, Ctrl+A selects all). Its theme override is
// the variant it renders for instead of the application's (none: follow it).
// A new text
// that begins with the blocks already shown keeps them and renders only the
// blocks from the first that changed, so a streamed answer costs its tail.
class SelectableMarkdownTextBlock : public SelectableDocumentBlock
{
    Q_OBJECT

public:
    static constexpr double DefaultBaseFontSize = 15;
    static constexpr int DefaultPanelSpacing = 6;
    // A press and release further apart than this select instead of click.
    static constexpr int ClickSlop = 8;

    explicit SelectableMarkdownTextBlock(QWidget* parent = nullptr);

    QString Markdown() const { return m_markdown; }
    void SetMarkdown(const QString& markdown);

    // 0 or less: the default size.
    double BaseFontSize() const { return m_baseFontSize; }
    void SetBaseFontSize(double pixelSize);
    // Tighter spacing for answers inside chat bubbles; a change renders
    // every block again.
    bool CompactLayout() const { return m_compactLayout; }
    void SetCompactLayout(bool compact);
    // The workspace's colours instead of the sticker's.
    bool UseWorkspaceAppearance() const { return m_useWorkspaceAppearance; }
    void SetUseWorkspaceAppearance(bool use);
    int PanelSpacing() const { return m_panelSpacing; }
    void SetPanelSpacing(int spacing);

    // The selectable text blocks it renders, in document order.
    QList<SelectableDocumentBlock*> TextBlocks();
    // Depth first in layout order, every selectable text block at or below
    // root: root itself when it is one, else those of its laid-out children.
    static QList<SelectableDocumentBlock*> EnumerateTextBlocks(QWidget* root);
    CrossBlockSelectionController& SelectionController() const { return *m_selection; }
    // The own selection brush to the controller and every text block.
    void ApplySelectionBrushToAll();

    std::optional<Themes::ThemeVariant> ThemeVariantOverride() const { return m_themeOverride; }
    // A different variant renders everything again; the same one does nothing.
    void SetThemeVariantOverride(std::optional<Themes::ThemeVariant> variant);

    // Renders the current Markdown again from scratch.
    void RebuildAll();

    // The desired size after a measure at that width with unbounded height
    // (DIP, margin included).
    QSizeF MeasureAt(double width);

    // The source blocks shown, in order: runs of lines between blank lines,
    // a fenced code block whole.
    const QStringList& BlockSignatures() const { return m_signatures; }
    static QStringList SplitBlocks(const QString& markdown);
    // How many leading blocks the last update kept.
    qsizetype LastKeptBlocks() const { return m_lastKept; }

signals:
    // A link was clicked; while connected, the control opens no link itself.
    void LinkClicked(const QString& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateBlocks();
    void ApplyBaseFont();

    QString m_markdown;
    CrossBlockSelectionController* m_selection = nullptr;
    std::optional<Themes::ThemeVariant> m_themeOverride;
    double m_baseFontSize = DefaultBaseFontSize;
    bool m_compactLayout = false;
    bool m_useWorkspaceAppearance = false;
    int m_panelSpacing = DefaultPanelSpacing;
    QStringList m_signatures;
    // The document position where each shown block begins.
    QList<int> m_blockStarts;
    qsizetype m_lastKept = 0;
    std::optional<QPointF> m_pressAt;
};

} // namespace Ostrane::Controls
