#include "base/util/ExceptionText.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QLocale>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace Ostrane::LongScroll {
namespace {

bool PassesRatio(const std::vector<cv::DMatch>& pair)
{
    return pair.size() >= 2 && pair[0].distance < 0.72F * pair[1].distance;
}

// The sum and count of |previous - current| over the edge pixels of a tile.
struct TileDifference
{
    qint64 Sum = 0;
    int Counted = 0;
};

// The larger step to the left or upper neighbour: a tile's pixels are never
// in the first row or column.
int Edge(const uchar* pixel, size_t step)
{
    const int value = *pixel;
    return std::max(std::abs(value - int(pixel[-1])), std::abs(value - int(*(pixel - step))));
}

// One pixel pair of a tile: counted where either frame has an edge over 15.
void AddPixel(TileDifference& tile, const uchar* p, size_t previousStep, const uchar* q, size_t currentStep)
{
    // The current frame's edge only when the previous one has none.
    if (Edge(p, previousStep) <= 15 && Edge(q, currentStep) <= 15)
        return;
    tile.Sum += std::abs(int(*p) - int(*q));
    ++tile.Counted;
}

#if defined(__SSE2__)
__m128i AbsoluteDifference(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
#endif

// Every second pixel x of [first, end) along one line: previous at p + x,
// current at q + x + offset. Sixteen bytes at a time hold eight of them;
// the sums are integers, so they come out as one pixel after another.
void AddLine(TileDifference& tile, const uchar* p, size_t previousStep, const uchar* q, size_t currentStep, int first,
             int end, int offset)
{
    int x = first;
#if defined(__SSE2__)
    const __m128i samples = _mm_set1_epi16(0x00FF);
    const __m128i limit = _mm_set1_epi8(15);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    int counted = 0;
    // A block's last byte lies before the last pixel's: never past a line.
    for (; x + 17 <= end; x += 16) {
        const uchar* a = p + x;
        const uchar* b = q + x + offset;
        const auto load = [](const uchar* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128i pa = load(a);
        const __m128i qb = load(b);
        const __m128i edgeP =
            _mm_max_epu8(AbsoluteDifference(pa, load(a - 1)), AbsoluteDifference(pa, load(a - previousStep)));
        const __m128i edgeQ =
            _mm_max_epu8(AbsoluteDifference(qb, load(b - 1)), AbsoluteDifference(qb, load(b - currentStep)));
        // 0xFF where neither edge is over 15.
        const __m128i flat = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_max_epu8(edgeP, edgeQ), limit), zero);
        const __m128i kept = _mm_andnot_si128(flat, samples);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(AbsoluteDifference(pa, qb), kept), zero));
        counted += __builtin_popcount(unsigned(_mm_movemask_epi8(kept)));
    }
    tile.Sum += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    tile.Counted += counted;
#endif
    for (; x < end; x += 2)
        AddPixel(tile, p + x, previousStep, q + x + offset, currentStep);
}

// Every second line a from aFrom and position c from cFrom of a tile, the
// current frame read at a - delta; pixels where neither frame has an edge
// over 15 are left out. The sums are integers, so the rows are walked the
// way the memory lies whatever the axis.
TileDifference EdgeDifference(const cv::Mat& previous, const cv::Mat& current, bool horizontal, int delta, int along,
                              int aFrom, int aTo, int cFrom, int cTo)
{
    TileDifference tile;
    const size_t previousStep = previous.step[0];
    const size_t currentStep = current.step[0];
    const auto inside = [along](int b) { return b >= 1 && b < along; };
    if (horizontal) {
        // The lines a whose a - delta lies inside, from aFrom on by twos.
        int first = aFrom;
        while (first < aTo && !inside(first - delta))
            first += 2;
        int end = first;
        while (end < aTo && inside(end - delta))
            end += 2;
        for (int c = cFrom; c < cTo; c += 2)
            AddLine(tile, previous.ptr<uchar>(c), previousStep, current.ptr<uchar>(c), currentStep, first,
                    std::min(end, aTo), -delta);
        return tile;
    }
    for (int a = aFrom; a < aTo; a += 2) {
        if (!inside(a - delta))
            continue;
        AddLine(tile, previous.ptr<uchar>(a), previousStep, current.ptr<uchar>(a - delta), currentStep, cFrom, cTo, 0);
    }
    return tile;
}

} // namespace

QString ImageStitcher::FeatureShift::ToString() const
{
    return QStringLiteral("FeatureShift { Along = %1, Cross = %2, Previous = %3, %4 }")
        .arg(double(Along))
        .arg(double(Cross))
        .arg(Previous.x())
        .arg(Previous.y());
}

struct ImageStitcher::FeatureFrame::Mats
{
    cv::Mat Gray;
    cv::Mat Descriptors;
};

ImageStitcher::FeatureFrame::FeatureFrame(const QImage& bitmap, const FeatureKey& key)
    : m_key(key)
    , m_mats(std::make_unique<Mats>())
{
    m_mats->Gray = GrayFrameCache::OpenCvGray(bitmap, bitmap.width(), bitmap.height());
    if (m_mats->Gray.empty())
        return;
    m_scale = std::min(1.0, 960.0 / std::max(m_mats->Gray.cols, m_mats->Gray.rows));
    // A frame of the previous pair, or one the full estimate prepared, is
    // not detected again.
    GrayFrameCache::Features features = GrayFrameCache::FrameFeatures(bitmap, m_scale, [](const cv::Mat& scaled) {
        const cv::Ptr<cv::ORB> orb = cv::ORB::create(1200, 1.2F, 4, 16, 0, 2, cv::ORB::HARRIS_SCORE, 21, 10);
        std::vector<cv::KeyPoint> keypoints;
        GrayFrameCache::Features found;
        orb->detectAndCompute(scaled, cv::noArray(), keypoints, found.Descriptors);
        found.Keypoints.reserve(keypoints.size());
        for (const cv::KeyPoint& keypoint : keypoints)
            found.Keypoints.emplace_back(keypoint.pt.x, keypoint.pt.y);
        return found;
    });
    m_mats->Descriptors = features.Descriptors;
    m_keypoints = std::move(features.Keypoints);
}

ImageStitcher::FeatureFrame::~FeatureFrame() = default;

const cv::Mat& ImageStitcher::FeatureFrame::Gray() const
{
    return m_mats->Gray;
}

const cv::Mat& ImageStitcher::FeatureFrame::Descriptors() const
{
    return m_mats->Descriptors;
}

ScrollEstimate ImageStitcher::FeatureTranslationCache::Estimate(const QImage& previous, const QImage& current,
                                                                ScrollAxis axis, std::optional<int> direction,
                                                                qint64 previousId, qint64 currentId, int contextA,
                                                                int contextB)
{
    if (previous.isNull() || current.isNull() || previous.size() != current.size())
        return ScrollEstimate::Unreliable(QStringLiteral("FeatureSizeMismatch"));
    EnsureOpenCvCpuOnly();
    try {
        const FeatureKey previousKey{previousId, contextA, contextB, previous.width(), previous.height()};
        const FeatureKey currentKey{currentId, contextA, contextB, current.width(), current.height()};
        if (m_current && m_current->Key() == previousKey)
            std::swap(m_previous, m_current);
        if (!m_previous || !(m_previous->Key() == previousKey)) {
            m_previous.reset();
            m_previous = std::make_unique<FeatureFrame>(previous, previousKey);
            ++m_prepared;
        }
        if (!m_current || !(m_current->Key() == currentKey)) {
            m_current.reset();
            m_current = std::make_unique<FeatureFrame>(current, currentKey);
            ++m_prepared;
        }
        ScrollEstimate result = EstimateFeatureTranslationCore(*m_previous, *m_current, axis, direction);
        if (result.Reason == u"FeatureInvalidFrame" || result.Reason == u"FeatureUnavailable")
            Dispose();
        return result;
    } catch (const std::exception& error) {
        Dispose();
        return ScrollEstimate::Unreliable(QStringLiteral("FeatureUnavailable"), 0, 0, 0.0,
                                          Core::ExceptionTypeName(error));
    }
}

void ImageStitcher::FeatureTranslationCache::Dispose()
{
    m_previous.reset();
    m_current.reset();
}

ScrollEstimate ImageStitcher::EstimateFeatureTranslation(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                         std::optional<int> direction)
{
    if (previous.isNull() || current.isNull() || previous.size() != current.size())
        return ScrollEstimate::Unreliable(QStringLiteral("FeatureSizeMismatch"));
    FeatureTranslationCache cache;
    return cache.Estimate(previous, current, axis, direction, 0, 1, 0, 0);
}

ScrollEstimate ImageStitcher::EstimateFeatureTranslationCore(const FeatureFrame& previous, const FeatureFrame& current,
                                                             ScrollAxis axis, std::optional<int> direction)
{
    try {
        if (previous.Gray().empty() || current.Gray().empty())
            return ScrollEstimate::Unreliable(QStringLiteral("FeatureInvalidFrame"));
        if (previous.Descriptors().rows < 6 || current.Descriptors().rows < 6)
            return ScrollEstimate::Unreliable(QStringLiteral("FeatureLowTexture"));
        const cv::BFMatcher matcher(cv::NORM_HAMMING, false);
        std::vector<std::vector<cv::DMatch>> forward;
        matcher.knnMatch(previous.Descriptors(), current.Descriptors(), forward, 2);
        const auto passes = [](const std::vector<cv::DMatch>& pair) {
            return PassesRatio(pair) && pair[0].distance <= 48.0F;
        };
        std::vector<int> currentRows;
        std::vector<int> reverseIndex(current.Descriptors().rows, -1);
        for (const auto& pair : forward)
            if (passes(pair) && reverseIndex[pair[0].trainIdx] < 0) {
                reverseIndex[pair[0].trainIdx] = int(currentRows.size());
                currentRows.push_back(pair[0].trainIdx);
            }
        if (currentRows.size() < 6)
            return ScrollEstimate::Unreliable(QStringLiteral("FeatureFewMatches"));
        cv::Mat chosen(int(currentRows.size()), current.Descriptors().cols, current.Descriptors().type());
        for (size_t i = 0; i < currentRows.size(); ++i)
            current.Descriptors().row(currentRows[i]).copyTo(chosen.row(int(i)));
        std::vector<std::vector<cv::DMatch>> backward;
        matcher.knnMatch(chosen, previous.Descriptors(), backward, 2);

        const bool horizontal = axis == ScrollAxis::Horizontal;
        const double scale = previous.Scale();
        const int alongLength = horizontal ? previous.Gray().cols : previous.Gray().rows;
        const int crossLength = horizontal ? previous.Gray().rows : previous.Gray().cols;
        std::vector<FeatureShift> shifts;
        for (const auto& pair : forward) {
            if (!passes(pair))
                continue;
            const auto& back = backward[size_t(reverseIndex[pair[0].trainIdx])];
            if (!PassesRatio(back) || back[0].trainIdx != pair[0].queryIdx)
                continue;
            const auto [px, py] = previous.Keypoints()[size_t(pair[0].queryIdx)];
            const auto [cx, cy] = current.Keypoints()[size_t(pair[0].trainIdx)];
            const double prevX = px / scale;
            const double prevY = py / scale;
            const double dx = prevX - cx / scale;
            const double dy = prevY - cy / scale;
            const float along = float(horizontal ? dx : dy);
            const float cross = float(horizontal ? dy : dx);
            if (std::abs(cross) > 2.0 / scale || std::abs(along) < 0.5F || std::abs(along) > alongLength - 96)
                continue;
            if ((direction == -1 && along >= 0.0F) || (direction == 1 && along <= 0.0F))
                continue;
            shifts.push_back({along, cross, QPointF(prevX, prevY)});
        }
        if (shifts.size() < 6)
            return ScrollEstimate::Unreliable(QStringLiteral("FeatureFewMatches"));

        const double tolerance = 2.0 / scale;
        std::vector<FeatureShift> working = shifts;
        std::vector<ScrollEstimate> accepted;
        for (int pass = 0; pass < 5 && working.size() > 5; ++pass) {
            const FeatureShift mode = FindFeatureMode(working, tolerance);
            std::vector<FeatureShift> inliers;
            for (const FeatureShift& shift : working)
                if (std::abs(shift.Along - mode.Along) <= tolerance)
                    inliers.push_back(shift);
            std::erase_if(working, [&](const FeatureShift& shift) {
                return std::abs(shift.Along - mode.Along) <= 3.0 * tolerance;
            });
            if (inliers.size() < 6)
                break;
            double alongLow = std::numeric_limits<double>::max();
            double alongHigh = std::numeric_limits<double>::lowest();
            double crossLow = alongLow;
            double crossHigh = alongHigh;
            for (const FeatureShift& shift : inliers) {
                const double a = horizontal ? shift.Previous.x() : shift.Previous.y();
                const double c = horizontal ? shift.Previous.y() : shift.Previous.x();
                alongLow = std::min(alongLow, a);
                alongHigh = std::max(alongHigh, a);
                crossLow = std::min(crossLow, c);
                crossHigh = std::max(crossHigh, c);
            }
            if (alongHigh - alongLow < std::min(192.0, 0.5 * (alongLength - std::abs(mode.Along))) ||
                crossHigh - crossLow < std::min(80.0, 0.15 * crossLength))
                continue;
            std::vector<float> alongs;
            for (const FeatureShift& shift : inliers)
                alongs.push_back(shift.Along);
            std::sort(alongs.begin(), alongs.end());
            const int centre = int(std::nearbyint(alongs[alongs.size() / 2]));
            const int reach = int(std::ceil(tolerance));
            std::optional<int> best;
            double bestMedian = std::numeric_limits<double>::infinity();
            int bestGood = 0;
            for (int k = centre - reach; k <= centre + reach; ++k) {
                if (k == 0 || (k > 0) != (centre > 0))
                    continue;
                std::vector<double> errors;
                for (const FeatureShift& shift : inliers) {
                    const double error = FeaturePatchError(previous.Gray(), current.Gray(), float(shift.Previous.x()),
                                                           float(shift.Previous.y()), axis, k);
                    if (std::isfinite(error))
                        errors.push_back(error);
                }
                if (errors.size() < 6)
                    continue;
                std::sort(errors.begin(), errors.end());
                const double median = errors[errors.size() / 2];
                const int good = int(std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 18.0; }));
                if (median <= 12.0 && good >= 6 && good >= 0.7 * double(errors.size()) && median < bestMedian) {
                    best = k;
                    bestMedian = median;
                    bestGood = good;
                }
            }
            QString overlapText;
            if (best && VerifyFeatureOverlap(previous.Gray(), current.Gray(), horizontal, *best, overlapText)) {
                const QString text = QStringLiteral("votes=") + QString::number(inliers.size()) + QLatin1Char('/') +
                                     QString::number(shifts.size()) + QStringLiteral(" verified=") +
                                     QString::number(bestGood) + QStringLiteral(" patchMad=") +
                                     QLocale().toString(bestMedian, 'f', 2) + QLatin1Char(' ') + overlapText;
                accepted.push_back(ScrollEstimate{*best, 0, 0, true, QStringLiteral("FeatureTranslation"),
                                                  std::clamp(double(inliers.size()) / double(shifts.size()), 0.0, 1.0),
                                                  text});
            }
        }
        if (accepted.size() == 1) {
            SetLast(QStringLiteral("FeatureTranslation"), accepted.front().Diagnostics);
            return accepted.front();
        }
        return ScrollEstimate::Unreliable(QStringLiteral("FeatureAmbiguous"), 0, 0, 0.0,
                                          QStringLiteral("matches=") + QString::number(shifts.size()) +
                                              QStringLiteral(" verifiedModes=") + QString::number(accepted.size()));
    } catch (const std::exception& error) {
        return ScrollEstimate::Unreliable(QStringLiteral("FeatureUnavailable"), 0, 0, 0.0,
                                          Core::ExceptionTypeName(error));
    }
}

ImageStitcher::FeatureShift ImageStitcher::FindFeatureMode(const std::vector<FeatureShift>& shifts, double tolerance)
{
    if (shifts.empty())
        return {};
    std::vector<size_t> order(shifts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shifts[a].Along < shifts[b].Along; });
    size_t low = 0;
    size_t high = 0;
    size_t bestIndex = order.front();
    size_t bestCount = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const double along = shifts[order[i]].Along;
        while (shifts[order[low]].Along < along - tolerance)
            ++low;
        if (high < i)
            high = i;
        while (high + 1 < order.size() && shifts[order[high + 1]].Along <= along + tolerance)
            ++high;
        const size_t count = high - low + 1;
        if (count > bestCount || (count == bestCount && order[i] < bestIndex)) {
            bestCount = count;
            bestIndex = order[i];
        }
    }
    return shifts[bestIndex];
}

double ImageStitcher::FeaturePatchError(const cv::Mat& previous, const cv::Mat& current, float x, float y,
                                        ScrollAxis axis, int delta)
{
    const int px = int(std::nearbyint(x));
    const int py = int(std::nearbyint(y));
    const int cx = axis == ScrollAxis::Horizontal ? px - delta : px;
    const int cy = axis == ScrollAxis::Horizontal ? py : py - delta;
    const auto inside = [](const cv::Mat& image, int u, int v) {
        return u > 5 && v > 5 && u + 6 < image.cols && v + 6 < image.rows;
    };
    if (!inside(previous, px, py) || !inside(current, cx, cy))
        return std::numeric_limits<double>::infinity();
    int sum = 0;
    for (int dy = -6; dy <= 6; ++dy) {
        const uchar* a = previous.ptr<uchar>(py + dy);
        const uchar* b = current.ptr<uchar>(cy + dy);
        for (int dx = -6; dx <= 6; ++dx)
            sum += std::abs(int(a[px + dx]) - int(b[cx + dx]));
    }
    return double(sum) / 169.0;
}

bool ImageStitcher::VerifyFeatureOverlap(const cv::Mat& previous, const cv::Mat& current, bool horizontal, int delta,
                                         QString& text)
{
    const int along = horizontal ? previous.cols : previous.rows;
    const int cross = horizontal ? previous.rows : previous.cols;
    const int start = std::max(0, delta);
    const int length = along - std::abs(delta);
    text.clear();
    if (length <= 0 || previous.size() != current.size()) {
        text = QStringLiteral("tiles=0/0 dynamic=0");
        return false;
    }
    int good = 0;
    int evaluated = 0;
    int dynamic = 0;
    int dynamicLow = std::numeric_limits<int>::max();
    int dynamicHigh = std::numeric_limits<int>::min();
    std::set<int> goodAlong;
    std::set<int> goodCross;
    for (int i = 0; i < 8; ++i) {
        const int aFrom = start + i * length / 8 + 1;
        const int aTo = start + (i + 1) * length / 8;
        for (int m = 0; m < 6; ++m) {
            const int cFrom = m * cross / 6 + 1;
            const int cTo = (m + 1) * cross / 6;
            const TileDifference tile =
                EdgeDifference(previous, current, horizontal, delta, along, aFrom, aTo, cFrom, cTo);
            const qint64 sum = tile.Sum;
            const int counted = tile.Counted;
            if (counted <= 11)
                continue;
            ++evaluated;
            if (double(sum) / counted <= 18.0) {
                ++good;
                goodAlong.insert(i);
                goodCross.insert(m);
            } else {
                ++dynamic;
                dynamicLow = std::min(dynamicLow, i);
                dynamicHigh = std::max(dynamicHigh, i);
            }
        }
    }
    text = QStringLiteral("tiles=") + QString::number(good) + QLatin1Char('/') + QString::number(evaluated) +
           QStringLiteral(" dynamic=") + QString::number(dynamic);
    return good >= 6 && good >= 0.65 * evaluated && goodAlong.size() >= 4 && goodCross.size() >= 2 &&
           (dynamic == 0 || dynamicHigh - dynamicLow < 6);
}

} // namespace Ostrane::LongScroll
