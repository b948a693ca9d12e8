#include "core/capture/ocr/OcrReadingOrder.h"

#include "base/logging/AppLogger.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

constexpr int SmallestBandGap = 8;
constexpr float BandGapPerHeight = 1.2f;
constexpr float MembershipTolerance = 1.0f;
constexpr float GutterSearchStart = 0.2f;
constexpr float GutterSearchEnd = 0.8f;
constexpr float SmallestGutter = 0.04f;

// One flag per pixel row or column of the layout, set where a box lies.
class Occupancy
{
public:
    explicit Occupancy(int extent)
        : m_marked(static_cast<std::size_t>(extent), 0)
    {}

    // Marks [low, high) relative to the layout's origin, clipped to it.
    void Mark(float low, float high)
    {
        const int extent = Extent();
        const int from = std::max(0, static_cast<int>(low));
        const int to = std::min(extent, static_cast<int>(std::ceil(high)));
        for (int i = from; i < to; ++i)
            m_marked[static_cast<std::size_t>(i)] = 1;
    }

    bool At(int i) const { return m_marked[static_cast<std::size_t>(i)] != 0; }
    int Extent() const { return static_cast<int>(m_marked.size()); }

private:
    std::vector<char> m_marked;
};

struct Run
{
    int Start = 0;
    int End = 0;
};

QString WithoutDecimals(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

void OcrReadingOrder::SortBoxesByReadingOrder(QList<OcrQuad>& boxes)
{
    if (boxes.size() < 2)
        return;
    QList<OcrQuad> ordered;
    ordered.reserve(boxes.size());
    for (const QList<OcrQuad>& band : SplitIntoBands(boxes)) {
        for (QList<OcrQuad>& column : SplitIntoColumns(band)) {
            SortSingleColumn(column);
            ordered.append(column);
        }
    }
    boxes = std::move(ordered);
}

QList<QList<OcrQuad>> OcrReadingOrder::SplitIntoBands(const QList<OcrQuad>& boxes)
{
    const QList<QList<OcrQuad>> fallback{boxes};
    if (boxes.size() < FewestBoxesToSplit)
        return fallback;

    std::vector<float> heights;
    heights.reserve(static_cast<std::size_t>(boxes.size()));
    float minTop = BoxTop(boxes.constFirst());
    float maxBottom = BoxBottom(boxes.constFirst());
    for (const OcrQuad& box : boxes) {
        minTop = std::min(minTop, BoxTop(box));
        maxBottom = std::max(maxBottom, BoxBottom(box));
        heights.push_back(BoxHeight(box));
    }
    const int span = static_cast<int>(std::ceil(maxBottom - minTop));
    if (span < SmallestExtentToSplit)
        return fallback;

    const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    const float medianHeight = *middle;

    Occupancy rows(span);
    for (const OcrQuad& box : boxes)
        rows.Mark(BoxTop(box) - minTop, BoxBottom(box) - minTop);

    const int gap = std::max(SmallestBandGap, static_cast<int>(medianHeight * BandGapPerHeight));
    std::vector<Run> runs;
    for (int y = 0; y < span;) {
        if (!rows.At(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end < span && rows.At(end))
            ++end;
        if (!runs.empty() && y - runs.back().End < gap)
            runs.back().End = end;
        else
            runs.push_back(Run{y, end});
        y = end;
    }
    if (runs.size() < 2)
        return fallback;

    QList<QList<OcrQuad>> bands;
    qsizetype placed = 0;
    for (const Run& run : runs) {
        const float low = static_cast<float>(run.Start) + minTop - MembershipTolerance;
        const float high = static_cast<float>(run.End) + minTop + MembershipTolerance;
        QList<OcrQuad> band;
        for (const OcrQuad& box : boxes) {
            const float centre = (BoxTop(box) + BoxBottom(box)) / 2.0f;
            if (centre >= low && centre <= high)
                band.append(box);
        }
        placed += band.size();
        if (!band.isEmpty())
            bands.append(std::move(band));
    }
    // A box in no band or in two: the runs do not describe the page.
    return placed == boxes.size() ? bands : fallback;
}

QList<QList<OcrQuad>> OcrReadingOrder::SplitIntoColumns(const QList<OcrQuad>& band)
{
    const QList<QList<OcrQuad>> fallback{band};
    if (band.size() < FewestBoxesToSplit)
        return fallback;

    float minLeft = BoxLeft(band.constFirst());
    float maxRight = BoxRight(band.constFirst());
    for (const OcrQuad& box : band) {
        minLeft = std::min(minLeft, BoxLeft(box));
        maxRight = std::max(maxRight, BoxRight(box));
    }
    const int span = static_cast<int>(std::ceil(maxRight - minLeft));
    if (span < SmallestExtentToSplit)
        return fallback;

    Occupancy columns(span);
    for (const OcrQuad& box : band)
        columns.Mark(BoxLeft(box) - minLeft, BoxRight(box) - minLeft);

    const int searchEnd = static_cast<int>(static_cast<float>(span) * GutterSearchEnd);
    Run widest;
    for (int x = static_cast<int>(static_cast<float>(span) * GutterSearchStart); x < searchEnd;) {
        if (columns.At(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < searchEnd && !columns.At(x))
            ++x;
        if (x - start > widest.End - widest.Start)
            widest = Run{start, x};
    }
    const int gutter = widest.End - widest.Start;
    const float threshold = static_cast<float>(span) * SmallestGutter;
    if (static_cast<float>(gutter) < threshold)
        return fallback;

    const float divider = static_cast<float>(widest.Start + widest.End) / 2.0f + minLeft;
    QList<OcrQuad> left;
    QList<OcrQuad> right;
    for (const OcrQuad& box : band)
        ((BoxLeft(box) + BoxRight(box)) / 2.0f < divider ? left : right).append(box);
    // A lone box beside a column (a page number, say) is no column.
    if (left.size() < 2 || right.size() < 2)
        return fallback;
    if (AppLogger::IsVerbose())
        AppLogger::Debug(
            QStringLiteral("版面分栏: 检出栏间空白 %1px（阈值 %2px），分割线 x≈%3，左栏 %4 框 / 右栏 %5 框")
                .arg(gutter)
                .arg(WithoutDecimals(threshold), WithoutDecimals(divider))
                .arg(left.size())
                .arg(right.size()));
    return {left, right};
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

float OcrReadingOrder::BoxTop(const OcrQuad& box)
{
    return std::min({box[0].y, box[1].y, box[2].y, box[3].y});
}

float OcrReadingOrder::BoxBottom(const OcrQuad& box)
{
    return std::max({box[0].y, box[1].y, box[2].y, box[3].y});
}

float OcrReadingOrder::BoxLeft(const OcrQuad& box)
{
    return std::min({box[0].x, box[1].x, box[2].x, box[3].x});
}

float OcrReadingOrder::BoxRight(const OcrQuad& box)
{
    return std::max({box[0].x, box[1].x, box[2].x, box[3].x});
}

float OcrReadingOrder::BoxHeight(const OcrQuad& box)
{
    return BoxBottom(box) - BoxTop(box);
}

void OcrReadingOrder::OrderVerticalLayout(QList<OcrResultBox>& lines, const RecognitionCounts& counts)
{
    const bool mostlyVertical = counts.Vertical > 0 && counts.Recognised < 2 * counts.Vertical;
    if (!mostlyVertical || lines.size() < 2)
        return;
    const bool ascending = counts.Clockwise >= counts.CounterClockwise;
    std::sort(lines.begin(), lines.end(), [ascending](const OcrResultBox& a, const OcrResultBox& b) {
        return ascending ? a.Bounds.x() < b.Bounds.x() : a.Bounds.x() > b.Bounds.x();
    });
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].Index = static_cast<int>(i);
    AppLogger::Debug(QStringLiteral("竖排版面（%1/%2 行竖向）→ 按 X %3 重排阅读顺序")
                         .arg(counts.Vertical)
                         .arg(counts.Recognised)
                         .arg(ascending ? QStringLiteral("升序") : QStringLiteral("降序")));
}

} // namespace Ostrane::Core::Capture
