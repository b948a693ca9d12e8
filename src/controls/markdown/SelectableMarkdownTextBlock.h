#pragma once

#include "controls/markdown/MdBlock.h"
#include "themes/ThemeVariant.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace Ostrane::Controls {

class CrossBlockSelectionController;
class SelectableDocumentBlock;

// Markdown as a vertical stack of block controls, one per block. A new text
// keeps the leading blocks whose signatures did not change and builds only
// the rest, so a streamed answer costs its tail. One selection runs over all
// of its text blocks (Ctrl+C copies it, Ctrl+A selects all); a clicked link
// goes to LinkClicked while connected, else web links open in the browser.
class SelectableMarkdownTextBlock : public QWidget
{
    Q_OBJECT

public:
    static constexpr double DefaultBaseFontSize = 14;
    static constexpr int DefaultPanelSpacing = 6;
    // A press and release further apart than this select instead of click.
    static constexpr int ClickSlop = 8;

    explicit SelectableMarkdownTextBlock(QWidget* parent = nullptr);

    QString Markdown() const { return m_markdown; }
    void SetMarkdown(const QString& markdown);

    // 0 or less: the default size. A change renders every block again.
    double BaseFontSize() const { return m_baseFontSize; }
    void SetBaseFontSize(double pixelSize);
    // Takes effect at the next full rebuild.
    QString CodeFontFamily() const { return m_codeFontFamily; }
    void SetCodeFontFamily(const QString& family) { m_codeFontFamily = family; }
    // Tighter spacing for answers inside chat bubbles and cards.
    bool CompactLayout() const { return m_compactLayout; }
    void SetCompactLayout(bool compact);
    // 0: automatic.
    double LineHeightRatio() const { return m_lineHeightRatio; }
    void SetLineHeightRatio(double ratio);
    // The workspace's colours and continuous corners.
    bool UseWorkspaceAppearance() const { return m_useWorkspaceAppearance; }
    void SetUseWorkspaceAppearance(bool use);
    int PanelSpacing() const { return m_panelSpacing; }
    void SetPanelSpacing(int spacing);

    std::optional<QColor> SelectionBrush() const { return m_selectionBrush; }
    void SetSelectionBrush(const std::optional<QColor>& brush);
    void SetSelectionBrush(const QColor& brush) { SetSelectionBrush(std::optional<QColor>(brush)); }

    // The variant it renders for instead of its own (none: follow it). A
    // different variant renders everything again; the same one does nothing.
    std::optional<Themes::ThemeVariant> ThemeVariantOverride() const { return m_themeOverride; }
    void SetThemeVariantOverride(std::optional<Themes::ThemeVariant> variant);
    bool IsDarkTheme() const;

    // The widest the blocks lay out, margin not included (DIP); 0 or less:
    // as wide as the control.
    void SetMaxTextWidth(double width);
    double MaxTextWidth() const { return m_maxTextWidth; }
    void SetMargin(const QMarginsF& margin);
    QMarginsF Margin() const { return m_margin; }
    // The ratio the blocks are drawn at, as a view box would: they wrap as
    // at the unscaled width, and text, paddings, spacing and the margin grow
    // with it. Widths, margin and sizes set and reported stay unscaled, except
    // the widget's own size hints.
    void SetViewScale(double scale);
    double ViewScale() const { return m_viewScale; }

    // The selectable text blocks it renders, in document order.
    QList<SelectableDocumentBlock*> TextBlocks() const;
    // Depth first in layout order, every selectable text block at or below
    // root: root itself when it is one, else those of its laid-out children.
    static QList<SelectableDocumentBlock*> EnumerateTextBlocks(QWidget* root);
    CrossBlockSelectionController& SelectionController() const { return *m_selection; }
    // The own selection brush to the controller and every text block.
    void ApplySelectionBrushToAll();

    // The selected parts of the blocks, joined by CR LF.
    QString SelectedText() const;
    bool HasSelection() const;
    // Every selection collapses to its start.
    void ClearSelection();
    // A rendering for a picture leaves the selections out.
    void SetSelectionPainted(bool painted);

    // Renders the current Markdown again from scratch.
    void RebuildAll();

    // The desired size: the widest block's natural width up to the maximum
    // text width, and the height the blocks take at it (DIP, margin
    // included, unscaled).
    QSizeF NaturalSize() const;
    // The same at that width at most.
    QSizeF MeasureAt(double width);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The signatures of the blocks shown, one per child control.
    const QStringList& BlockSignatures() const { return m_signatures; }
    // The child control of each block, in order.
    const QList<QPointer<QWidget>>& BlockControls() const { return m_children; }
    // How many leading blocks the last update kept.
    qsizetype LastKeptBlocks() const { return m_lastKept; }

signals:
    // A link was clicked; while connected, the control opens no link itself.
    void LinkClicked(const QString& url);
    // The blocks changed after an update or a rebuild.
    void BlocksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateInlines();
    void LayOutBlocks();
    // The height of the blocks laid out at that content width.
    double BlocksHeight(double width) const;
    double ContentWidth(double width) const;
    // A block's height at that width, measured once per width.
    int MeasuredHeight(qsizetype index, int width) const;
    void WatchPointer(QWidget* widget);
    void OnLinkReleased(QObject* source, const QPointF& atControl);

    QString m_markdown = QStringLiteral("");
    CrossBlockSelectionController* m_selection = nullptr;
    std::optional<Themes::ThemeVariant> m_themeOverride;
    double m_baseFontSize = DefaultBaseFontSize;
    QString m_codeFontFamily;
    bool m_compactLayout = false;
    double m_lineHeightRatio = 0;
    bool m_useWorkspaceAppearance = false;
    int m_panelSpacing = DefaultPanelSpacing;
    std::optional<QColor> m_selectionBrush;
    double m_maxTextWidth = 0;
    QMarginsF m_margin;
    double m_viewScale = 1.0;
    QStringList m_signatures;
    QList<QPointer<QWidget>> m_children;
    // Per child its margin, the width it was measured at and its height there.
    struct Measure
    {
        QMarginsF Margin;
        int Width = -1;
        int Height = 0;
    };
    mutable QList<Measure> m_measured;
    qsizetype m_lastKept = 0;
    std::optional<QPointF> m_pressAt;
};

} // namespace Ostrane::Controls
