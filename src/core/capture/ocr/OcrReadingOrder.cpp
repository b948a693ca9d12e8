#include "core/capture/ocr/OcrReadingOrder.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture {

void OcrReadingOrder::SortBoxesByReadingOrder(QList<OcrQuad>& boxes)
{
    if (boxes.size() < 2)
        return;
    SortSingleColumn(boxes);
}

void OcrReadingOrder::SortSingleColumn(QList<OcrQuad>& column)
{
    if (column.size() < 2)
        return;
    std::sort(column.begin(), column.end(),
              [](const OcrQuad& a, const OcrQuad& b) { return a[0].y != b[0].y ? a[0].y < b[0].y : a[0].x < b[0].x; });
    for (qsizetype i = 0; i + 1 < column.size(); ++i) {
        for (qsizetype j = i; j >= 0; --j) {
            const OcrQuad& a = column.at(j);
            const OcrQuad& b = column.at(j + 1);
            const bool sameRow = std::abs(b[0].y - a[0].y) < std::min(BoxHeight(a), BoxHeight(b)) * 0.5f;
            if (!sameRow || b[0].x >= a[0].x)
                break;
            column.swapItemsAt(j, j + 1);
        }
    }
}

float OcrReadingOrder::BoxHeight(const OcrQuad& box)
{
    const auto [low, high] = std::minmax({box[0].y, box[1].y, box[2].y, box[3].y});
    return high - low;
}

} // namespace Ostrane::Core::Capture
