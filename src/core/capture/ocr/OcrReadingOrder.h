#pragma once

#include "core/capture/ocr/OcrQuad.h"

#include <QList>

namespace Ostrane::Core::Capture {

// Puts detected line boxes into reading order.
class OcrReadingOrder
{
public:
    // The whole page is read as one column.
    static void SortBoxesByReadingOrder(QList<OcrQuad>& boxes);
    // Top to bottom; boxes of one text row left to right even when their
    // tops differ by less than half the smaller height.
    static void SortSingleColumn(QList<OcrQuad>& column);
    static float BoxHeight(const OcrQuad& box);
};

} // namespace Ostrane::Core::Capture
