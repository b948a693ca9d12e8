#pragma once

#include "core/capture/ocr/OcrQuad.h"
#include "core/capture/ocr/OcrResultBox.h"

#include <QList>

namespace Ostrane::Core::Capture {

// Puts detected line boxes into reading order: the page is cut into
// horizontal bands at wide empty row gaps, a band into at most two columns at
// a clear gutter, and each column is read top to bottom.
class OcrReadingOrder
{
public:
    // Fewer boxes than this are never split into bands or columns.
    static constexpr int FewestBoxesToSplit = 4;
    // A layout narrower (or lower) than this is never split.
    static constexpr int SmallestExtentToSplit = 40;

    static void SortBoxesByReadingOrder(QList<OcrQuad>& boxes);
    // Runs of occupied rows at least max(8, 1.2 x the median height) apart;
    // one band of all boxes when the layout does not split cleanly.
    static QList<QList<OcrQuad>> SplitIntoBands(const QList<OcrQuad>& boxes);
    // Two columns at the widest gutter inside the middle 60 % when it is at
    // least 4 % of the width and each side holds more than one box, else one.
    static QList<QList<OcrQuad>> SplitIntoColumns(const QList<OcrQuad>& band);
    // Top to bottom; boxes of one text row left to right even when their
    // tops differ by less than half the smaller height. Not stable.
    static void SortSingleColumn(QList<OcrQuad>& column);

    static float BoxTop(const OcrQuad& box);
    static float BoxBottom(const OcrQuad& box);
    static float BoxLeft(const OcrQuad& box);
    static float BoxRight(const OcrQuad& box);
    static float BoxHeight(const OcrQuad& box);

    // What the recognition of one run saw of vertical lines.
    struct RecognitionCounts
    {
        // Crops recognised, also those whose text was then dropped.
        int Recognised = 0;
        // Crops read as vertical lines.
        int Vertical = 0;
        // Vertical crops read best with the clockwise quarter turn.
        int Clockwise = 0;
        int CounterClockwise = 0;
    };
    // A page of mostly vertical lines is read by column: left to right when
    // the clockwise turn won at least as often, else right to left. Index
    // follows the new order.
    static void OrderVerticalLayout(QList<OcrResultBox>& lines, const RecognitionCounts& counts);
};

} // namespace Ostrane::Core::Capture
