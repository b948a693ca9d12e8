#include "longscroll/stitching/ByteArrayPool.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/PooledGray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

// Reads of one gray image by row and column.
class Gray
{
public:
    Gray(const QByteArray& bytes, int width)
        : m_bits(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_width(width)
    {}
    int At(int row, int column) const { return m_bits[qsizetype(row) * m_width + column]; }

private:
    const uchar* m_bits;
    int m_width;
};

// The mean brightness of a band's first rows at a few columns.
int BandLevel(const Gray& image, int start, int bandRows, int width)
{
    const int step = std::max(1, width / 8);
    const int rows = std::min(bandRows, 4);
    qint64 sum = 0;
    for (int j = 0; j < rows; j += 2)
        for (int x = 0; x < width; x += step)
            sum += image.At(start + j, x);
    const qint64 divisor = std::max<qint64>(1, qint64((width + step - 1) / step) * (rows / 2));
    return static_cast<int>(sum / divisor);
}

// What the row match compares at the odd columns of rows [from, to): each
// pixel and its steps from the left and the upper neighbour, read once for
// all the positions a band is tried at. Rows are padded with zeros to whole
// blocks, which add nothing to a cost.
class EdgeSamples
{
public:
    static constexpr int Block = 16;

    EdgeSamples(const Gray& image, int width, int from, int to)
        : m_from(from)
        , m_count(width / 2)
        , m_stride((m_count + Block - 1) / Block * Block)
        , m_samples(size_t(std::max(0, to - from)) * 3 * size_t(m_stride), 0)
    {
        for (int row = std::max(from, 1); row < to; ++row) {
            qint16* value = Value(row);
            qint16* left = value + m_stride;
            qint16* up = left + m_stride;
            for (int k = 0; k < m_count; ++k) {
                const int x = 2 * k + 1;
                const int v = image.At(row, x);
                value[k] = qint16(v);
                left[k] = qint16(std::abs(v - image.At(row, x - 1)));
                up[k] = qint16(std::abs(v - image.At(row - 1, x)));
            }
        }
    }

    int Count() const { return m_count; }
    int Blocks() const { return m_stride / Block; }
    // The value, left and up samples of a row, one after the other.
    const qint16* Row(int row) const { return m_samples.data() + size_t(row - m_from) * 3 * size_t(m_stride); }
    int Stride() const { return m_stride; }

private:
    qint16* Value(int row) { return m_samples.data() + size_t(row - m_from) * 3 * size_t(m_stride); }

    int m_from;
    int m_count;
    int m_stride;
    std::vector<qint16> m_samples;
};

// The cost of a previous row against a current one: the squared difference
// of the pixels and half the squared differences of their steps.
qint64 RowCost(const EdgeSamples& previous, int previousRow, const EdgeSamples& current, int currentRow)
{
    const int stride = previous.Stride();
    const qint16* p = previous.Row(previousRow);
    const qint16* q = current.Row(currentRow);
    qint64 cost = 0;
    for (int block = 0; block < previous.Blocks(); ++block, p += EdgeSamples::Block, q += EdgeSamples::Block) {
        // At most 16 x 130050: the block's sum fits 32 bits.
        qint32 sum = 0;
        for (int k = 0; k < EdgeSamples::Block; ++k) {
            const qint32 d = p[k] - q[k];
            const qint32 h = p[k + stride] - q[k + stride];
            const qint32 v = p[k + 2 * stride] - q[k + 2 * stride];
            sum += d * d + qint32(quint32(h * h) >> 1) + qint32(quint32(v * v) >> 1);
        }
        cost += sum;
    }
    return cost;
}

// Column blocks between the margins: [start, end) each, narrow ones left out.
std::vector<std::pair<int, int>> ColumnBlocks(int width, int margin, int blockWidth)
{
    std::vector<std::pair<int, int>> blocks;
    for (int k = 0; k < 6; ++k) {
        const int start = margin + blockWidth * k;
        int end = margin + blockWidth * (k + 1);
        if (k == 5 || end > width - margin)
            end = width - margin;
        blocks.emplace_back(start, end);
    }
    return blocks;
}

// A rented buffer that goes back to the pool however the scope ends.

// The lowest seam error around the approximate step.
bool RefineAround(const QByteArray& previous, const QByteArray& current, int width, int height, int approximateDelta,
                  int leading, int trailing, int radius, int& refinedDelta, double& error, double& overlap)
{
    const int r = std::clamp(radius, 1, 32);
    for (int i = -r; i <= r; ++i) {
        const int candidate = approximateDelta + i;
        if (candidate == 0)
            continue;
        double candidateError = 999.0;
        double candidateOverlap = 0.0;
        ImageStitcher::ValidateFullOverlapSeam(previous, current, width, height, candidate, leading, trailing,
                                               candidateError, candidateOverlap);
        if (candidateError < error) {
            error = candidateError;
            overlap = candidateOverlap;
            refinedDelta = candidate;
        }
    }
    return error <= 18.0 && overlap >= 0.22;
}

} // namespace

RowMatchResult ImageStitcher::FastRowMatchCore(const QByteArray& previous, const QByteArray& current, int width,
                                               int height, int referenceStart, int bandRows, int searchFrom,
                                               int searchTo, bool ascending)
{
    RowMatchResult result;
    result.Position = ascending ? searchFrom : searchTo;
    if (!GrayFits(previous, width, height) || !GrayFits(current, width, height) || bandRows <= 0 ||
        referenceStart < 0 || qint64(referenceStart) + bandRows > height)
        return result;
    const int low = std::max(searchFrom, 0);
    const int high = std::min(std::max(searchTo, low), height - bandRows);
    if (high < low)
        return result;

    const Gray a(previous, width);
    const Gray b(current, width);
    const int reference = BandLevel(a, referenceStart, bandRows, width);
    const int tolerance = std::max(8, reference / 3);
    const int separation = std::max(4, bandRows / 12);
    const EdgeSamples referenceSamples(a, width, referenceStart, referenceStart + bandRows);
    const EdgeSamples searchSamples(b, width, low, high + bandRows);

    std::optional<qint64> best;
    std::optional<qint64> second;
    int bestPosition = ascending ? low : high;
    qint64 bestSamples = 0;
    const int stepDirection = ascending ? 1 : -1;
    for (int p = ascending ? low : high; ascending ? p <= high : p >= low; p += stepDirection) {
        if (std::abs(BandLevel(b, p, bandRows, width) - reference) > tolerance)
            continue;
        const bool far = best && std::abs(p - bestPosition) >= separation;
        const std::optional<qint64>& bound = far ? second : best;
        qint64 cost = 0;
        qint64 samples = 0;
        bool abandoned = false;
        for (int j = 0; j < bandRows && !abandoned; j += 2) {
            const int ra = referenceStart + j;
            const int rb = p + j;
            if (ra <= 0 || rb <= 0 || ra >= height || rb >= height)
                continue;
            cost += RowCost(referenceSamples, ra, searchSamples, rb);
            samples += referenceSamples.Count();
            abandoned = bound && cost >= *bound;
        }
        if (abandoned || samples == 0)
            continue;
        if (!best || cost < *best) {
            if (far)
                second = best;
            best = cost;
            bestPosition = p;
            bestSamples = samples;
        } else if (far && (!second || cost < *second)) {
            second = cost;
        }
    }
    if (!best || bestSamples == 0)
        return result;

    result.Found = true;
    result.Position = bestPosition;
    result.Error = std::sqrt(double(*best) / double(bestSamples));
    if (second) {
        result.SecondError = std::sqrt(double(*second) / double(bestSamples));
        const double gap = result.SecondError - result.Error;
        result.Confidence =
            std::max(gap / std::max(1.0, result.Error), result.SecondError / std::max(0.1, result.Error) - 1.0);
        result.Ambiguous = result.Confidence < 0.18 || gap < 1.2;
    }
    return result;
}

bool ImageStitcher::IsTrustedMatch(const RowMatchResult& result, double maxError, double minConfidence)
{
    return result.Found && result.Error < maxError && !result.Ambiguous &&
           (std::isnan(result.Confidence) || result.Confidence >= minConfidence);
}

std::vector<LocalBandCandidate> ImageStitcher::FindLocalBandCandidates(const QByteArray& previous,
                                                                       const QByteArray& current, int width, int height,
                                                                       int leading, int trailing, int maxDistance,
                                                                       bool ascending, double maxError,
                                                                       double minConfidence)
{
    std::vector<LocalBandCandidate> candidates;
    candidates.reserve(3);
    const int low = std::clamp(leading, 0, std::max(height, 0));
    const int high = std::clamp(height - trailing, low, std::max(height, low));
    const int span = high - low;
    if (span <= 39 || maxDistance <= 0)
        return candidates;
    const int bandRows = span / 5 >= 40 ? span / 5 : 40;
    const int bottom = std::max(low, high - bandRows);
    const int middle = (span - bandRows) / 2 >= 1 ? low + (span - bandRows) / 2 : low;
    std::vector<int> starts;
    for (int start : {low, middle, bottom})
        if (std::find(starts.begin(), starts.end(), start) == starts.end())
            starts.push_back(start);

    for (int start : starts) {
        RowMatchResult match;
        int delta = 0;
        if (ascending) {
            match = FastRowMatchCore(previous, current, width, height, start, bandRows, start,
                                     std::min(start + maxDistance, bottom), true);
            delta = 2 * (match.Position - start);
        } else {
            match = FastRowMatchCore(previous, current, width, height, start, bandRows,
                                     std::max(low, start - maxDistance), start, false);
            delta = 2 * (start - match.Position);
        }
        if (delta < 1 || !IsTrustedMatch(match, maxError, minConfidence))
            continue;
        AddLocalBandCandidate(candidates, LocalBandCandidate{match, start, bandRows, delta});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const LocalBandCandidate& x, const LocalBandCandidate& y) { return x.Delta < y.Delta; });
    return candidates;
}

void ImageStitcher::AddLocalBandCandidate(std::vector<LocalBandCandidate>& candidates,
                                          const LocalBandCandidate& candidate)
{
    const auto near = std::find_if(candidates.begin(), candidates.end(), [&](const LocalBandCandidate& other) {
        return std::abs(other.Delta - candidate.Delta) < 5;
    });
    if (near == candidates.end())
        candidates.push_back(candidate);
    else if (near->Match.Error > candidate.Match.Error)
        *near = candidate;
}

bool ImageStitcher::ValidateBlockConsensus(const QByteArray& previous, const QByteArray& current, int width, int height,
                                           int previousStart, int currentStart, int bandRows, double& ratio,
                                           double& error)
{
    ratio = 0.0;
    error = 999.0;
    if (width < 12 || height < 12 || bandRows < 8 || previousStart < 0 || currentStart < 0 ||
        qint64(previousStart) + bandRows > height || qint64(currentStart) + bandRows > height ||
        !GrayFits(previous, width, height) || !GrayFits(current, width, height))
        return false;
    const int margin = std::max(2, width / 20);
    const int inner = width - 2 * margin;
    if (inner <= 7)
        return false;
    const std::vector<std::pair<int, int>> blocks = ColumnBlocks(width, margin, std::max(4, inner / 6));
    const int half = bandRows > 9 ? bandRows / 2 : 4;
    const std::pair<int, int> halves[] = {{0, half}, {half, bandRows - half}};

    const Gray a(previous, width);
    const Gray b(current, width);
    int textured = 0;
    int acceptable = 0;
    int good = 0;
    double sum = 0.0;
    unsigned mask = 0;
    for (const auto& [offset, rows] : halves) {
        if (rows <= 3)
            continue;
        for (size_t k = 0; k < blocks.size(); ++k) {
            const auto [start, end] = blocks[k];
            if (end - start < 4)
                continue;
            qint64 texture = 0;
            qint64 textureSamples = 0;
            for (int r = 0; r < rows; r += 3)
                for (int x = start + 1; x < end; x += 3) {
                    const int y = previousStart + offset + r;
                    texture += std::abs(a.At(y, x) - a.At(y, x - 1));
                    ++textureSamples;
                }
            if (textureSamples == 0 || double(texture) / double(textureSamples) < 2.0)
                continue;
            ++textured;
            std::optional<double> lowest;
            int winner = 0;
            for (int c = -2; c <= 2; ++c) {
                if (currentStart + c <= 0 || qint64(currentStart) + offset + rows + c > height)
                    continue;
                qint64 cost = 0;
                qint64 samples = 0;
                for (int r = 0; r < rows; r += 2)
                    for (int x = start + 1; x < end; x += 2) {
                        const int ya = previousStart + offset + r;
                        const int yb = currentStart + c + offset + r;
                        const int pv = a.At(ya, x);
                        const int qv = b.At(yb, x);
                        cost += std::abs(pv - qv) +
                                std::abs(std::abs(pv - a.At(ya, x - 1)) - std::abs(qv - b.At(yb, x - 1)));
                        ++samples;
                    }
                if (samples == 0)
                    continue;
                const double mean = double(cost) / double(samples);
                if (!lowest || mean < *lowest) {
                    lowest = mean;
                    winner = c;
                }
            }
            if (!lowest || *lowest > 48.0)
                continue;
            ++acceptable;
            if (std::abs(winner) < 2 && *lowest <= 30.0) {
                ++good;
                sum += *lowest;
                mask |= 1u << k;
            }
        }
    }
    if (textured <= 2 || acceptable <= 2 || good <= 2 || __builtin_popcount(mask) < 2)
        return false;
    ratio = double(good) / double(acceptable);
    error = sum / double(good);
    return ratio >= 0.55 && error <= 24.0;
}

bool ImageStitcher::ValidateFullOverlapSeam(const QByteArray& previous, const QByteArray& current, int width,
                                            int height, int delta, int leading, int trailing, double& error,
                                            double& overlap)
{
    error = 999.0;
    overlap = 0.0;
    if (width <= 11 || height <= 11 || delta == 0 || !GrayFits(previous, width, height) ||
        !GrayFits(current, width, height))
        return false;
    const int low = std::clamp(leading, 0, height);
    const int high = std::clamp(height - trailing, low, height);
    if (high - low <= 11)
        return false;
    const int start = std::max(low, low - delta);
    const int length = std::min(high - delta, high) - start;
    if (length <= 0)
        return false;
    overlap = double(length) / double(high - low);
    if (overlap < 0.22)
        return false;
    const int margin = std::max(2, width / 20);
    if (width - 2 * margin <= 7)
        return false;
    const std::vector<std::pair<int, int>> blocks = ColumnBlocks(width, margin, std::max(4, (width - 2 * margin) / 6));
    const int quarter = length > 19 ? length / 4 : 4;

    const Gray a(previous, width);
    const Gray b(current, width);
    std::vector<double> contributions;
    for (int q = 0; q < 4; ++q) {
        const int offset = q * quarter;
        const int rows = q == 3 ? length - offset : std::min(quarter, length - offset);
        if (rows <= 3)
            continue;
        for (const auto& [blockStart, blockEnd] : blocks) {
            if (blockEnd - blockStart < 4)
                continue;
            qint64 counted = 0;
            qint64 texture = 0;
            qint64 cost = 0;
            for (int row = 0; row < rows; row += 2) {
                const int r = start + offset + row;
                const int rc = r + delta;
                if (r < 1 || r > height - 1 || rc < 1 || rc > height - 1)
                    continue;
                for (int x = blockStart + 1; x < blockEnd; x += 2) {
                    const int pv = a.At(r, x);
                    const int qv = b.At(rc, x);
                    const int d = std::abs(pv - a.At(r, x - 1));
                    const int f = std::abs(qv - b.At(rc, x - 1));
                    const int g = std::abs(pv - a.At(r - 1, x));
                    const int h = std::abs(qv - b.At(rc - 1, x));
                    if (d < 4 && f < 4 && g < 4 && h < 4)
                        continue;
                    ++counted;
                    texture += d + g;
                    cost += std::abs(pv - qv) + std::abs(d - f) + std::abs(g - h);
                }
            }
            if (counted > 7 && double(texture) / double(counted) >= 4.0)
                contributions.push_back(double(cost) / double(counted));
        }
    }
    if (contributions.size() <= 5)
        return false;
    std::sort(contributions.begin(), contributions.end());
    const size_t kept = static_cast<size_t>(std::ceil(0.7 * double(contributions.size())));
    double sum = 0.0;
    for (size_t i = 0; i < kept; ++i)
        sum += contributions[i];
    error = sum / double(kept);
    return error <= 18.0;
}

bool ImageStitcher::TryRefineFullResolutionSeam(const QImage& previous, const QImage& current, int approximateDelta,
                                                int leading, int trailing, int& refinedDelta, double& error,
                                                double& overlap, int radius)
{
    refinedDelta = approximateDelta;
    error = 999.0;
    overlap = 0.0;
    const int width = std::min(previous.width(), current.width());
    const int height = std::min(previous.height(), current.height());
    if (previous.isNull() || current.isNull() || width <= 11 || height <= 11)
        return false;
    const int half = (width + 1) / 2;
    PooledGray a(half * height);
    PooledGray b(half * height);
    if (!GrayFrameCache::FillArray(previous, a.Bytes(), half, height, 2, 1) ||
        !GrayFrameCache::FillArray(current, b.Bytes(), half, height, 2, 1))
        return false;
    return RefineAround(a.Bytes(), b.Bytes(), half, height, approximateDelta, leading, trailing, radius, refinedDelta,
                        error, overlap);
}

bool ImageStitcher::TryRefineFullResolutionSeamAlong(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                     int approximateDelta, int leading, int trailing, int& refinedDelta,
                                                     double& error, double& overlap, int radius)
{
    refinedDelta = approximateDelta;
    error = 999.0;
    overlap = 0.0;
    if (previous.isNull() || current.isNull())
        return false;
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int along =
        horizontal ? std::min(previous.width(), current.width()) : std::min(previous.height(), current.height());
    const int cross =
        horizontal ? std::min(previous.height(), current.height()) : std::min(previous.width(), current.width());
    if (along <= 11 || cross <= 11)
        return false;
    const int half = (cross + 1) / 2;
    int length = 0;
    if (__builtin_mul_overflow(along, half, &length))
        return false;
    PooledGray a(length);
    PooledGray b(length);
    if (!ExtractGrayAlongAxis(previous, a.Bytes(), horizontal, along, half, 1, 2) ||
        !ExtractGrayAlongAxis(current, b.Bytes(), horizontal, along, half, 1, 2))
        return false;
    return RefineAround(a.Bytes(), b.Bytes(), half, along, approximateDelta, leading, trailing, radius, refinedDelta,
                        error, overlap);
}

} // namespace Ostrane::LongScroll
