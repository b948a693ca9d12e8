#pragma once

#include "controls/markdown/MdBlock.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QBrush;
class QWidget;

namespace Ostrane::Controls {

class MarkdownRenderContext;
class SelectableDocumentBlock;

// The program's Markdown dialect: the block grammar over whole lines, the
// inline runs of one block's text and the controls built for each block.
// What it does not recognise stays visible as plain text.
class MarkdownInlineEngine
{
public:
    MarkdownInlineEngine() = delete;

    // A null or empty text gives no blocks; never fails.
    static QList<MdBlock> ParseBlocks(const QString& markdown);
    // Each takes a line already trimmed.
    static bool IsHorizontalRule(const QString& line);
    static bool IsTableRow(const QString& line);
    static bool IsTableSeparator(const QString& line);
    // A table row's cells: outer pipes stripped, split at every pipe, trimmed.
    static QStringList SplitTableCells(const QString& row);
    static QString DecodeHtmlEntities(const QString& text);
    // Plain text for the clipboard.
    static QString StripMarkdown(const QString& markdown);

    // Appends the runs and line breaks of text at the end of the block's
    // document; links, when a list is given, are recorded with offsets
    // counted from what the document already held.
    static void ParseInlineFormatting(const QString& text, SelectableDocumentBlock& target,
                                      const MarkdownRenderContext& context, double fontSize, int fontWeight,
                                      bool italic, const QBrush& foreground, QList<MdInlineLink>* links);

    // The brush, or the default selection colour when none.
    static QColor ResolveSelection(const std::optional<QColor>& brush);
    // One control for the block, its selectable text taking the selection brush.
    static QWidget* CreateBlockControl(const MdBlock& block, const MarkdownRenderContext& context,
                                       const std::optional<QColor>& selectionBrush);
    static QWidget* CreateParagraph(const MdBlock& block, const MarkdownRenderContext& context,
                                    const QColor& selection);
    static QWidget* CreateHeading(const MdBlock& block, const MarkdownRenderContext& context, const QColor& selection);
    static QWidget* CreateList(const MdBlock& block, const MarkdownRenderContext& context, const QColor& selection);
    static QWidget* CreateQuote(const MdBlock& block, const MarkdownRenderContext& context, const QColor& selection);
    static QWidget* CreateRule(const MarkdownRenderContext& context);
    static QWidget* CreateCodeBlock(const MdBlock& block, const MarkdownRenderContext& context,
                                    const QColor& selection);
    static QWidget* CreateTable(const MdBlock& block, const MarkdownRenderContext& context, const QColor& selection);

    // How long the copy button shows that it copied.
    static constexpr int CopiedLabelMs = 1500;
};

} // namespace Ostrane::Controls
