#include "windows/sticker/StickerTextRanges.h"

#include "base/logging/AppLogger.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerWindow.h"

#include <QTextBlock>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

bool Shown(const QWidget* control, const StickerWindow& sticker)
{
    return control && control->isVisibleTo(&sticker);
}

// The selectable text blocks of the Markdown viewer in order, each whole.
QList<StickerTextBlockRef> MarkdownBlocks(Controls::SelectableMarkdownTextBlock* viewer)
{
    QList<StickerTextBlockRef> blocks;
    for (Controls::SelectableDocumentBlock* block : Controls::SelectableMarkdownTextBlock::EnumerateTextBlocks(viewer))
        blocks.append({block, 0, block->Document().toPlainText()});
    return blocks;
}

void AddLiveRange(QList<StickerSelRange>& ranges, const StickerTextBlockRef& block, int index)
{
    const int anchor = block.Control->SelectionStart();
    const int position = block.Control->SelectionEnd();
    if (anchor < 0 || position < 0 || anchor == position)
        return;
    const int from = std::max(std::min(anchor, position), block.Position);
    const int to = std::min<qsizetype>(std::max(anchor, position), block.Position + block.PlainText.size());
    if (from >= to)
        return;
    ranges.append({block.PlainText, index, from - block.Position, to - from});
}

} // namespace

StickerTextRanges::StickerTextRanges(const StickerWindow& sticker)
    : m_sticker(sticker)
{}

QList<StickerSelRange> StickerTextRanges::CollectLiveSelectionRanges() const
{
    QList<StickerSelRange> ranges;
    if (Shown(m_sticker.TextBlock(), m_sticker)) {
        if (const std::optional<StickerTextBlockRef> block = GetBlockByIndex(0))
            AddLiveRange(ranges, *block, 0);
        return ranges;
    }
    if (Controls::SelectableMarkdownTextBlock* viewer = m_sticker.MarkdownViewer(); Shown(viewer, m_sticker)) {
        const QList<StickerTextBlockRef> blocks = MarkdownBlocks(viewer);
        for (qsizetype i = 0; i < blocks.size(); ++i)
            AddLiveRange(ranges, blocks.at(i), int(i));
    }
    return ranges;
}

std::optional<StickerTextBlockRef> StickerTextRanges::GetBlockByIndex(int index) const
{
    if (StickerTextBlock* text = m_sticker.TextBlock(); Shown(text, m_sticker)) {
        if (index != 0)
            return std::nullopt;
        return StickerTextBlockRef{text, 0, text->Document().toPlainText()};
    }
    if (Controls::SelectableMarkdownTextBlock* viewer = m_sticker.MarkdownViewer(); Shown(viewer, m_sticker)) {
        const QList<StickerTextBlockRef> blocks = MarkdownBlocks(viewer);
        if (index < 0 || index >= blocks.size())
            return std::nullopt;
        return blocks.at(index);
    }
    return std::nullopt;
}

QList<QRectF> StickerTextRanges::GetRectsIn(const StickerTextBlockRef& block, int start, int length,
                                            const QWidget* target) const
{
    QList<QRectF> rects;
    if (!target || !block.Control)
        return rects;
    const StickerSelRange range = StickerSelRange{block.PlainText, 0, start, length}.ClampedTo(block.PlainText.size());
    if (range.Length == 0)
        return rects;
    try {
        const QWidget* window = block.Control->window();
        if (target->window() != window)
            return rects;
        const QPointF offset = target->mapFrom(window, block.Control->mapTo(window, QPointF()));
        for (const QRectF& rect : block.Control->RangeRects(block.Position + range.Start, range.Length)) {
            if (rect.width() > 0 && rect.height() > 0)
                rects.append(rect.translated(offset));
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 划词选区几何计算失败: ") + QString::fromUtf8(exception.what()));
    }
    return rects;
}

QList<QRectF> StickerTextRanges::GetRectsInRoot(const StickerTextBlockRef& block, int start, int length) const
{
    QList<QRectF> rects = GetRectsIn(block, start, length, &m_sticker);
    const QPointF margin(StickerContentView::RootMargin, StickerContentView::RootMargin);
    for (QRectF& rect : rects)
        rect.translate(-margin);
    return rects;
}

QList<StickerSelRange> StickerTextRanges::ResolveRangesForAction(const QList<StickerSelRange>& snapshot) const
{
    const QList<StickerSelRange> live = CollectLiveSelectionRanges();
    if (!live.isEmpty())
        return live;
    QList<StickerSelRange> ranges;
    for (const StickerSelRange& range : snapshot) {
        const std::optional<StickerTextBlockRef> block = GetBlockByIndex(range.BlockIndex);
        if (block && block->PlainText == range.Text)
            ranges.append(range);
    }
    return ranges;
}

QStringList StickerTextRanges::RangeTexts(const QList<StickerSelRange>& ranges)
{
    QStringList texts;
    for (const StickerSelRange& taken : ranges) {
        const StickerSelRange range = taken.ClampedTo(taken.Text.size());
        if (range.Length > 0)
            texts.append(range.Text.mid(range.Start, range.Length));
    }
    return texts;
}

} // namespace Ostrane::Windows
