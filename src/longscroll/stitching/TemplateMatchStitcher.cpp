#include "longscroll/stitching/TemplateMatchStitcher.h"

#include "longscroll/stitching/SideBySide.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace Ostrane::LongScroll {
namespace {

constexpr double BestLimit = 0.03;
constexpr double ConfirmLimit = 0.035;

struct Match
{
    bool Found = false;
    int Step = 0;
    double Score = 1.0;
};

// The best (lowest) squared-difference score of the template over the image
// and its row.
double BestRow(const cv::Mat& image, const cv::Mat& band, cv::Mat& result, int& row)
{
    cv::matchTemplate(image, band, result, cv::TM_SQDIFF_NORMED);
    double low = 0.0;
    cv::Point at;
    cv::minMaxLoc(result, &low, nullptr, &at, nullptr);
    row = at.y;
    return low;
}

// The band searches and confirmations of the last few pairs, each with
// copies of the pixels it matched so that a hit is the same match whoever
// owns the matrices. One full estimate makes at most eight: two passes of
// two searches, each with its confirmation.
class SearchMemory
{
public:
    // BestRow, or what it gave for the same pixels.
    double Search(const cv::Mat& image, const cv::Mat& band, cv::Mat& result, int& row)
    {
        {
            const std::lock_guard guard(m_lock);
            for (Entry& entry : m_entries) {
                if (entry.Use > 0 && Same(entry.Band, band) && Same(entry.Image, image)) {
                    entry.Use = ++m_clock;
                    result = entry.Result.clone();
                    row = entry.Row;
                    return entry.Low;
                }
            }
        }
        const double low = BestRow(image, band, result, row);
        const std::lock_guard guard(m_lock);
        Entry& oldest = *std::min_element(m_entries.begin(), m_entries.end(),
                                          [](const Entry& a, const Entry& b) { return a.Use < b.Use; });
        oldest = Entry{image.clone(), band.clone(), result.clone(), low, row, ++m_clock};
        return low;
    }

    // Whether BestRow for these pixels is remembered.
    bool Holds(const cv::Mat& image, const cv::Mat& band)
    {
        const std::lock_guard guard(m_lock);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            return entry.Use > 0 && Same(entry.Band, band) && Same(entry.Image, image);
        });
    }

    void Forget()
    {
        const std::lock_guard guard(m_lock);
        m_entries = {};
    }

private:
    struct Entry
    {
        cv::Mat Image;
        cv::Mat Band;
        cv::Mat Result;
        double Low = 0.0;
        int Row = 0;
        quint64 Use = 0;
    };

    static bool Same(const cv::Mat& kept, const cv::Mat& asked)
    {
        if (kept.size() != asked.size() || kept.type() != asked.type())
            return false;
        const size_t bytes = size_t(asked.cols) * asked.elemSize();
        for (int y = 0; y < asked.rows; ++y)
            if (std::memcmp(kept.ptr(y), asked.ptr(y), bytes) != 0)
                return false;
        return true;
    }

    std::mutex m_lock;
    std::array<Entry, 8> m_entries;
    quint64 m_clock = 0;
};

SearchMemory& Searches()
{
    static SearchMemory memory;
    return memory;
}

// The full estimate's chain confirms the same step on the same pixels again.
bool Confirms(const cv::Mat& previous, const cv::Mat& current, int side, int bandWidth, int bandHeight, int y, int yc)
{
    cv::Mat result;
    int row = 0;
    const double score = Searches().Search(current(cv::Rect(side, yc, bandWidth, bandHeight)),
                                           previous(cv::Rect(side, y, bandWidth, bandHeight)), result, row);
    return score <= ConfirmLimit;
}

struct Frames
{
    const cv::Mat& Previous;
    const cv::Mat& Current;
    int Rows;
    int Top;
    int Bottom;
    int Content;
    TemplateMatchStitcher::Geometry Geometry;
    int MinShift;
    int MaxShift;
    bool Horizontal;

    int Exclusion() const { return Horizontal ? 24 : 40; }
    double Slack() const { return Horizontal ? 0.012 : 0.02; }
    cv::Mat Search() const { return Current(cv::Rect(Geometry.Side, Top, Geometry.BandWidth, Content)); }
    // The band of the previous frame's moving area that starts at row y.
    cv::Mat Band(int y) const { return Previous(cv::Rect(Geometry.Side, y, Geometry.BandWidth, Geometry.BandHeight)); }
    // The rows of the bands searched for content moving up and down.
    int DownRow() const { return Rows - Bottom - Geometry.BandHeight; }
    bool HasDownBand() const { return DownRow() >= Top; }
    bool HasUpBand() const { return Top + Geometry.BandHeight <= Rows - Bottom; }
};

// The content moved up: the band comes from the bottom of the moving area.
Match TryMatchDown(const Frames& f)
{
    const int bandHeight = f.Geometry.BandHeight;
    const int y = f.DownRow();
    if (!f.HasDownBand())
        return {};
    cv::Mat result;
    int r = 0;
    const double score = Searches().Search(f.Search(), f.Band(y), result, r);
    const int step = y - (f.Top + r);
    if (score > BestLimit || step < f.MinShift || step > f.MaxShift ||
        TemplateMatchStitcher::HasAmbiguousMinima(result, score, r, f.Exclusion(), f.Slack()))
        return {};
    int gap = f.Horizontal ? std::min(y - f.Top - bandHeight, std::max(60, f.Content / 2)) : bandHeight + 16;
    gap = std::max(gap, bandHeight + 16);
    const int y2 = y - gap;
    const int y2c = y2 - step;
    if (y2 >= f.Top && y2c >= f.Top && y2c + bandHeight <= f.Rows - f.Bottom &&
        !Confirms(f.Previous, f.Current, f.Geometry.Side, f.Geometry.BandWidth, bandHeight, y2, y2c))
        return {};
    return {true, step, score};
}

// The content moved down: the band comes from the top of the moving area.
Match TryMatchUp(const Frames& f)
{
    const int bandHeight = f.Geometry.BandHeight;
    if (!f.HasUpBand())
        return {};
    cv::Mat result;
    int r = 0;
    const double score = Searches().Search(f.Search(), f.Band(f.Top), result, r);
    const int step = -r;
    if (score > BestLimit || std::abs(step) < f.MinShift || std::abs(step) > f.MaxShift ||
        TemplateMatchStitcher::HasAmbiguousMinima(result, score, r, f.Exclusion(), f.Slack()))
        return {};
    int gap = f.Horizontal ? std::min(f.Rows - f.Bottom - f.Top - 2 * bandHeight, std::max(60, f.Content / 2)) : 16;
    gap = std::max(gap, 16);
    const int y2 = f.Top + bandHeight + gap;
    const int y2c = y2 - step;
    if (y2 + bandHeight <= f.Rows - f.Bottom && y2c >= f.Top && y2c + bandHeight <= f.Rows - f.Bottom &&
        !Confirms(f.Previous, f.Current, f.Geometry.Side, f.Geometry.BandWidth, bandHeight, y2, y2c))
        return {};
    return {true, step, score};
}

// Gray as it is, or a gray copy of a colour matrix.
cv::Mat ToGray(const cv::Mat& image)
{
    if (image.channels() == 1)
        return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
    return gray;
}

} // namespace

TemplateMatchStitcher::Geometry TemplateMatchStitcher::Measure(int columns, int rows, int fixedTop, int fixedBottom,
                                                               int maxShift)
{
    Geometry geometry;
    const int top = std::clamp(fixedTop, 0, rows / 3);
    const int bottom = std::clamp(fixedBottom, 0, rows / 3);
    geometry.Content = rows - top - bottom;
    geometry.MaxShift = maxShift > 0 ? maxShift : static_cast<int>(std::floor(0.85 * geometry.Content));
    geometry.Side = static_cast<int>(std::floor(0.15 * columns));
    geometry.BandWidth = std::max(20, columns - 2 * geometry.Side);
    geometry.BandHeight = std::clamp(static_cast<int>(std::floor(0.2 * geometry.Content)), 24, 140);
    if (geometry.BandHeight >= geometry.Content)
        geometry.BandHeight = geometry.Content / 2;
    return geometry;
}

int TemplateMatchStitcher::CalculateScrollOffset(const cv::Mat& previous, const cv::Mat& current, ScrollAxis axis,
                                                 int fixedTop, int fixedBottom, int minShift, int maxShift,
                                                 int direction, bool horizontal)
{
    if (previous.empty() || current.empty())
        return 0;
    if (axis == ScrollAxis::Vertical)
        return CalculateVerticalScrollOffset(previous, current, fixedTop, fixedBottom, minShift, maxShift, direction,
                                             horizontal);
    cv::Mat a;
    cv::Mat b;
    cv::transpose(previous, a);
    cv::transpose(current, b);
    return CalculateVerticalScrollOffset(a, b, fixedTop, fixedBottom, minShift, maxShift, direction, horizontal);
}

int TemplateMatchStitcher::CalculateVerticalScrollOffset(const cv::Mat& previous, const cv::Mat& current, int fixedTop,
                                                         int fixedBottom, int minShift, int maxShift, int direction,
                                                         bool horizontal)
{
    if (previous.empty() || current.empty() || previous.cols < 80 || previous.rows < 80 ||
        current.size() != previous.size())
        return 0;
    const int rows = previous.rows;
    const int top = std::clamp(fixedTop, 0, rows / 3);
    const int bottom = std::clamp(fixedBottom, 0, rows / 3);
    const Geometry geometry = Measure(previous.cols, rows, fixedTop, fixedBottom, maxShift);
    if (geometry.Content < 60 || geometry.BandHeight <= 0)
        return 0;
    try {
        const cv::Mat a = ToGray(previous);
        const cv::Mat b = ToGray(current);
        if (geometry.Side + geometry.BandWidth > a.cols)
            return 0;
        const Frames frames{a,         b, rows, top, bottom, geometry.Content, geometry, minShift, geometry.MaxShift,
                            horizontal};
        // A preferred side that fails is not searched twice.
        std::optional<Match> down;
        std::optional<Match> up;
        if (direction > 0) {
            down = TryMatchDown(frames);
            if (down->Found)
                return down->Step;
        } else if (direction < 0) {
            up = TryMatchUp(frames);
            if (up->Found)
                return up->Step;
        }
        // Without a preferred side both are searched: side by side when
        // both are searched anew (neither reads what the other finds); a
        // remembered one takes less than starting a thread.
        const auto searchedAnew = [&frames](bool has, int row) {
            return has && !Searches().Holds(frames.Search(), frames.Band(row));
        };
        if (!down && !up && searchedAnew(frames.HasDownBand(), frames.DownRow()) &&
            searchedAnew(frames.HasUpBand(), frames.Top))
            RunSideBySide([&] { down = TryMatchDown(frames); }, [&] { up = TryMatchUp(frames); });
        // No preferred side, or it found nothing: the lower score of both.
        if (!down)
            down = TryMatchDown(frames);
        int kept = 0;
        double keptScore = 1.0;
        if (down->Found && down->Score < keptScore) {
            kept = down->Step;
            keptScore = down->Score;
        }
        if (!up)
            up = TryMatchUp(frames);
        if (up->Found && up->Score < keptScore)
            kept = up->Step;
        return kept;
    } catch (const cv::Exception&) {
        return 0;
    }
}

void TemplateMatchStitcher::ForgetSearches()
{
    Searches().Forget();
}

bool TemplateMatchStitcher::HasAmbiguousMinima(const cv::Mat& result, double bestScore, int bestRow, int exclusion,
                                               double slack)
{
    if (result.empty() || result.rows < 3 || result.type() != CV_32FC1)
        return false;
    const double threshold = std::max(slack, 1.8 * bestScore);
    for (int i = 1; i <= result.rows - 2; ++i) {
        if (std::abs(i - bestRow) < exclusion)
            continue;
        const float value = result.at<float>(i, 0);
        if (value <= threshold && value <= result.at<float>(i - 1, 0) && value <= result.at<float>(i + 1, 0))
            return true;
    }
    return false;
}

} // namespace Ostrane::LongScroll
