#pragma once

#include "core/translation/TranslationResults.h"

#include <QList>

#include <optional>

namespace Ostrane::Windows {

// How the full translation window ties its panes together: which sentences
// a caret or a selection falls on, and where the partner pane or a follower
// pane scrolls to. Offsets are UTF-16 code units of the panes' texts.
class SentenceLinkage
{
public:
    SentenceLinkage() = delete;

    struct Range
    {
        int Start = 0;
        int End = 0;
        bool operator==(const Range&) const = default;
    };

    // The partner range of the pairs the caret (a == b) or the selection
    // from a to b on one side falls on: from the first match's partner
    // start to the last match's partner end, in list order. A caret belongs
    // to the pair with start <= caret < end.
    static std::optional<Range> PartnerRange(const QList<Core::TranslationTextPair>& pairs, bool fromSource, int a,
                                             int b);

    // The follower's offset at the leader's ratio of its own range; none
    // when either range is 0.5 or less.
    static std::optional<double> ProportionalOffset(double fromOffset, double fromRange, double toRange);

    // The offset that brings y to one third of the viewport, clamped to the
    // scroll range.
    static double PartnerScrollOffset(double y, double viewportHeight, double extentHeight);
};

} // namespace Ostrane::Windows
