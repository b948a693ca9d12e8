#pragma once

#include <QString>

#include <algorithm>

namespace Ostrane::Windows {

// One selected character range of one text block of a text sticker: the
// block's plain text when taken, its position among the sticker's blocks
// (0 for the text block; a Markdown block's place in document order), the
// first character and the number of characters.
struct StickerSelRange
{
    QString Text;
    int BlockIndex = 0;
    int Start = 0;
    int Length = 0;

    // Start and length kept inside a text of n characters.
    StickerSelRange ClampedTo(qsizetype n) const
    {
        StickerSelRange range = *this;
        range.Start = static_cast<int>(std::clamp<qsizetype>(Start, 0, n));
        range.Length = static_cast<int>(std::clamp<qsizetype>(Length, 0, n - range.Start));
        return range;
    }
    bool SameRangeAs(const StickerSelRange& other) const
    {
        return BlockIndex == other.BlockIndex && Start == other.Start && Length == other.Length;
    }
};

} // namespace Ostrane::Windows
