#pragma once

#include "windows/sticker/StickerSelRange.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

class QWidget;

namespace Ostrane::Controls {
class SelectableDocumentBlock;
}

namespace Ostrane::Windows {

class StickerWindow;

// One selectable text block of a text sticker as it stands now: the text
// control and the stretch of its document the block covers.
struct StickerTextBlockRef
{
    Controls::SelectableDocumentBlock* Control = nullptr;
    int Position = 0;
    QString PlainText;
};

// The character ranges of a text sticker's text controls: the plain or code
// text block is block 0, a Markdown viewer's document blocks count in
// document order. UI thread.
class StickerTextRanges
{
public:
    explicit StickerTextRanges(const StickerWindow& sticker);

    QList<StickerSelRange> CollectLiveSelectionRanges() const;
    std::optional<StickerTextBlockRef> GetBlockByIndex(int index) const;
    // The range's laid-out rectangles in the target's coordinates; start and
    // length are kept inside the block's text first.
    QList<QRectF> GetRectsIn(const StickerTextBlockRef& block, int start, int length, const QWidget* target) const;
    // The same in the root grid (DIP).
    QList<QRectF> GetRectsInRoot(const StickerTextBlockRef& block, int start, int length) const;
    // The live ranges, else the snapshot's ranges whose block still shows the
    // text they were taken from.
    QList<StickerSelRange> ResolveRangesForAction(const QList<StickerSelRange>& snapshot) const;
    // Each range's characters of its block's text.
    static QStringList RangeTexts(const QList<StickerSelRange>& ranges);

private:
    const StickerWindow& m_sticker;
};

} // namespace Ostrane::Windows
