#include "longscroll/AxisGeometry.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace Ostrane::LongScroll {
namespace {

constexpr double NoScore = std::numeric_limits<double>::infinity();

// Read-only luma of a 32-bit frame by along and cross position.
class LumaView
{
public:
    LumaView(const QImage& image, ScrollAxis axis)
        : m_image(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                          image.format() == QImage::Format_ARGB32_Premultiplied
                      ? image
                      : image.convertToFormat(QImage::Format_RGB32))
        , m_bits(m_image.constBits())
        , m_stride(m_image.bytesPerLine())
        , m_horizontal(axis == ScrollAxis::Horizontal)
    {}

    int Along() const { return m_horizontal ? m_image.width() : m_image.height(); }
    int Cross() const { return m_horizontal ? m_image.height() : m_image.width(); }

    int Luma(int along, int cross) const
    {
        const int x = m_horizontal ? along : cross;
        const int y = m_horizontal ? cross : along;
        const uchar* pixel = m_bits + y * m_stride + qsizetype(x) * 4;
        return (pixel[0] * 114 + pixel[1] * 587 + pixel[2] * 299) / 1000;
    }

private:
    QImage m_image;
    const uchar* m_bits;
    qsizetype m_stride;
    bool m_horizontal;
};

// Mean |luma difference| over along [from, to) by alongStep and cross
// [0, cross) by crossStep, the current frame read at k - shift.
double MeanDifference(const LumaView& previous, const LumaView& current, int shift, int from, int to, int alongStep,
                      int cross, int crossStep)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int k = from; k < to; k += alongStep) {
        for (int c = 0; c < cross; c += crossStep) {
            sum += std::abs(previous.Luma(k, c) - current.Luma(k - shift, c));
            ++count;
        }
    }
    return count == 0 ? NoScore : static_cast<double>(sum) / static_cast<double>(count);
}

int ExpectedSign(std::optional<int> direction)
{
    return direction && (*direction == 1 || *direction == -1) ? *direction : 0;
}

QString Fixed(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// The profile scan both paths share.
struct ProfileScan
{
    int First = 0;
    int Last = 0;
    double Best = -1.0;
    int BestShift = 0;
    double RunnerUp = -1.0;
    int RunnerUpShift = 0;
};

using Pair = double __attribute__((vector_size(16)));

Pair LoadPair(const double* at)
{
    Pair pair;
    std::memcpy(&pair, at, sizeof(pair));
    return pair;
}

void StorePairs(const std::array<Pair, 4>& pairs, double* to)
{
    std::memcpy(to, pairs.data(), sizeof(pairs));
}

// ProfileCrossCorrelation of the eight shifts first ... first + 7, all of
// one sign. Each shift's sums run in the same order as there, so every value
// is the same to the last bit; they only run side by side, two to a vector.
// For positive shifts the previous profile moves with the shift and the
// current one is read from 0 by all; for negative shifts the other way
// round. Lane l reads the moving profile from its offset base + l.
void EightCrossCorrelations(const std::vector<double>& previous, const std::vector<double>& current, int first,
                            double* values)
{
    const bool positive = first > 0;
    const int n = static_cast<int>(previous.size());
    const double* moving = (positive ? previous.data() + first : current.data() - first - 7);
    const double* fixed = positive ? current.data() : previous.data();
    std::array<int, 8> count{};
    for (int l = 0; l < 8; ++l) {
        const int shift = positive ? first + l : first + 7 - l;
        count[size_t(l)] = shift < 0 ? n + shift : n - shift;
    }
    const int common = *std::min_element(count.begin(), count.end());

    std::array<Pair, 4> movingSum{};
    double fixedSum = 0.0;
    for (int i = 0; i < common; ++i) {
        for (int v = 0; v < 4; ++v)
            movingSum[size_t(v)] += LoadPair(moving + i + 2 * v);
        fixedSum += fixed[i];
    }
    std::array<double, 8> movingMean{};
    std::array<double, 8> fixedMean{};
    StorePairs(movingSum, movingMean.data());
    for (int l = 0; l < 8; ++l) {
        fixedMean[size_t(l)] = fixedSum;
        for (int i = common; i < count[size_t(l)]; ++i) {
            movingMean[size_t(l)] += moving[l + i];
            fixedMean[size_t(l)] += fixed[i];
        }
        movingMean[size_t(l)] /= count[size_t(l)];
        fixedMean[size_t(l)] /= count[size_t(l)];
    }

    std::array<Pair, 4> m{};
    std::array<Pair, 4> f{};
    for (int v = 0; v < 4; ++v) {
        m[size_t(v)] = LoadPair(movingMean.data() + 2 * v);
        f[size_t(v)] = LoadPair(fixedMean.data() + 2 * v);
    }
    std::array<Pair, 4> products{};
    std::array<Pair, 4> movingSquares{};
    std::array<Pair, 4> fixedSquares{};
    for (int i = 0; i < common; ++i) {
        const Pair q = {fixed[i], fixed[i]};
        for (int v = 0; v < 4; ++v) {
            const Pair x = LoadPair(moving + i + 2 * v) - m[size_t(v)];
            const Pair y = q - f[size_t(v)];
            products[size_t(v)] += x * y;
            movingSquares[size_t(v)] += x * x;
            fixedSquares[size_t(v)] += y * y;
        }
    }
    std::array<double, 8> covariance{};
    std::array<double, 8> squaresMoving{};
    std::array<double, 8> squaresFixed{};
    StorePairs(products, covariance.data());
    StorePairs(movingSquares, squaresMoving.data());
    StorePairs(fixedSquares, squaresFixed.data());
    for (int l = 0; l < 8; ++l) {
        const size_t k = size_t(l);
        for (int i = common; i < count[k]; ++i) {
            const double x = moving[l + i] - movingMean[k];
            const double y = fixed[i] - fixedMean[k];
            covariance[k] += x * y;
            squaresMoving[k] += x * x;
            squaresFixed[k] += y * y;
        }
        // Products and the test read the same whichever profile moves.
        values[positive ? l : 7 - l] = squaresMoving[k] <= 1e-9 || squaresFixed[k] <= 1e-9
                                           ? -1.0
                                           : covariance[k] / std::sqrt(squaresFixed[k] * squaresMoving[k]);
    }
}

// ProfileCrossCorrelation of every shift.
std::vector<double> CrossCorrelations(const std::vector<float>& previous, const std::vector<float>& current,
                                      const std::vector<int>& shifts, int minOverlap)
{
    std::vector<double> values(shifts.size(), -1.0);
    const int n = static_cast<int>(previous.size());
    if (static_cast<int>(current.size()) != n)
        return values;
    const std::vector<double> widePrevious(previous.begin(), previous.end());
    const std::vector<double> wideCurrent(current.begin(), current.end());
    const auto fits = [&](int shift) {
        const int count = (shift < 0 ? n + shift : n) - std::max(0, shift);
        return count >= minOverlap && count > 0;
    };
    size_t i = 0;
    while (i < shifts.size()) {
        const int first = shifts[i];
        if (i + 8 <= shifts.size() && shifts[i + 7] == first + 7 && (first > 0 || first + 7 < 0) && fits(first) &&
            fits(first + 7)) {
            EightCrossCorrelations(widePrevious, wideCurrent, first, &values[i]);
            i += 8;
            continue;
        }
        values[i] = ImageStitcher::ProfileCrossCorrelation(previous, current, first, minOverlap);
        ++i;
    }
    return values;
}

ProfileScan ScanShifts(const std::vector<float>& previous, const std::vector<float>& current, int along, int maxShift,
                       int sign)
{
    ProfileScan scan;
    scan.First = sign > 0 ? 1 : -maxShift;
    scan.Last = sign < 0 ? -1 : maxShift;
    const int minOverlap = std::max(32, along / 3);
    std::vector<int> shifts;
    for (int shift = scan.First; shift <= scan.Last; ++shift)
        if (shift != 0)
            shifts.push_back(shift);
    const std::vector<double> values = CrossCorrelations(previous, current, shifts, minOverlap);
    for (size_t i = 0; i < shifts.size(); ++i) {
        const int shift = shifts[i];
        const double value = values[i];
        if (value > scan.Best) {
            scan.RunnerUp = scan.Best;
            scan.RunnerUpShift = scan.BestShift;
            scan.Best = value;
            scan.BestShift = shift;
        } else if (value > scan.RunnerUp && std::abs(shift - scan.BestShift) >= 8) {
            scan.RunnerUp = value;
            scan.RunnerUpShift = shift;
        }
    }
    return scan;
}

bool SameSize(const QImage& previous, const QImage& current, ScrollAxis axis)
{
    return AxisGeometry::AlongLength(axis, previous.size()) == AxisGeometry::AlongLength(axis, current.size()) &&
           AxisGeometry::CrossLength(axis, previous.size()) == AxisGeometry::CrossLength(axis, current.size());
}

bool SeamAgrees(const QImage& previous, const QImage& current, ScrollAxis axis, int shift)
{
    const double seam = ImageStitcher::SeamBandMad(previous, current, axis, shift, 24);
    const double full = ImageStitcher::FullOverlapMad(previous, current, axis, shift);
    return !(seam > 12.0) && full <= 16.0;
}

} // namespace

std::optional<std::vector<float>> ImageStitcher::ExtractBrightnessProfile(const QImage& bitmap, ScrollAxis axis)
{
    if (bitmap.isNull())
        return std::nullopt;
    const LumaView view(bitmap, axis);
    const int along = view.Along();
    const int cross = view.Cross();
    if (along < 16 || cross < 8)
        return std::nullopt;
    const int step = cross >= 128 ? cross / 64 : 1;
    std::vector<float> profile(static_cast<size_t>(along));
    for (int k = 0; k < along; ++k) {
        int sum = 0;
        int count = 0;
        for (int c = 0; c < cross; c += step) {
            sum += view.Luma(k, c);
            ++count;
        }
        profile[static_cast<size_t>(k)] = count == 0 ? 0.0f : static_cast<float>(sum) / static_cast<float>(count);
    }
    return profile;
}

double ImageStitcher::ProfileCrossCorrelation(const std::vector<float>& previous, const std::vector<float>& current,
                                              int shift, int minOverlap)
{
    const int n = static_cast<int>(previous.size());
    if (static_cast<int>(current.size()) != n)
        return -1.0;
    const int start = std::max(0, shift);
    const int count = (shift < 0 ? n + shift : n) - start;
    if (count < minOverlap || count <= 0)
        return -1.0;
    double meanP = 0.0;
    double meanQ = 0.0;
    for (int k = start; k < start + count; ++k) {
        meanP += previous[static_cast<size_t>(k)];
        meanQ += current[static_cast<size_t>(k - shift)];
    }
    meanP /= count;
    meanQ /= count;
    double covariance = 0.0;
    double squaresP = 0.0;
    double squaresQ = 0.0;
    for (int k = start; k < start + count; ++k) {
        const double p = previous[static_cast<size_t>(k)] - meanP;
        const double q = current[static_cast<size_t>(k - shift)] - meanQ;
        covariance += p * q;
        squaresP += p * p;
        squaresQ += q * q;
    }
    if (squaresP <= 1e-9 || squaresQ <= 1e-9)
        return -1.0;
    return covariance / std::sqrt(squaresP * squaresQ);
}

double ImageStitcher::SeamBandMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift, int band)
{
    if (previous.isNull() || current.isNull() || band <= 0)
        return NoScore;
    const LumaView a(previous, axis);
    const LumaView b(current, axis);
    const int length = a.Along();
    if (b.Along() != length)
        return NoScore;
    const int end = length + std::min(0, shift);
    const int start = std::max(0, shift);
    if (end - start < 2 * band)
        return NoScore;
    const int from = (start + end) / 2 - band / 2;
    const int cross = std::min(a.Cross(), b.Cross());
    const int crossStep = cross / 48 >= 2 ? cross / 48 : 1;
    return MeanDifference(a, b, shift, from, from + band, 1, cross, crossStep);
}

double ImageStitcher::FullOverlapMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift)
{
    if (previous.isNull() || current.isNull())
        return NoScore;
    const LumaView a(previous, axis);
    const LumaView b(current, axis);
    const int length = a.Along();
    const int cross = a.Cross();
    if (b.Along() != length || b.Cross() < cross)
        return NoScore;
    const int end = length + std::min(0, shift);
    const int start = std::max(0, shift);
    if (end - start < 32)
        return NoScore;
    const int alongStep = (end - start) / 180 >= 2 ? (end - start) / 180 : 1;
    const int crossStep = cross / 80 >= 2 ? cross / 80 : 1;
    return MeanDifference(a, b, shift, start, end, alongStep, cross, crossStep);
}

double ImageStitcher::AppendEdgeMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift, int band)
{
    if (previous.isNull() || current.isNull() || band <= 0)
        return NoScore;
    const LumaView a(previous, axis);
    const LumaView b(current, axis);
    const int length = a.Along();
    const int cross = a.Cross();
    if (b.Along() != length || b.Cross() != cross)
        return NoScore;
    const int end = length + std::min(0, shift);
    const int start = std::max(0, shift);
    if (end - start < band)
        return NoScore;
    const int from = shift < 0 ? start : end - band;
    const int crossStep = cross / 48 >= 2 ? cross / 48 : 1;
    return MeanDifference(a, b, shift, from, from + band, 1, cross, crossStep);
}

ScrollEstimate ImageStitcher::EstimateFastPath(const QImage& previous, const QImage& current, ScrollAxis axis,
                                               int maxShift, std::optional<int> direction)
{
    if (previous.isNull() || current.isNull() || maxShift <= 0)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathInvalidFrame"));
    const int along = AxisGeometry::AlongLength(axis, previous.size());
    if (!SameSize(previous, current, axis) || along < 64 || AxisGeometry::CrossLength(axis, previous.size()) < 8)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathSizeMismatch"));
    const std::optional<std::vector<float>> a = GrayFrameCache::BrightnessProfile(previous, axis);
    const std::optional<std::vector<float>> b = GrayFrameCache::BrightnessProfile(current, axis);
    if (!a || !b)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathExtractFailed"));

    const ProfileScan scan = ScanShifts(*a, *b, along, maxShift, ExpectedSign(direction));
    if (scan.BestShift == 0 || scan.Best < 0.55)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathLowScore"), 0, 0, scan.Best);
    if (scan.BestShift == scan.First || scan.BestShift == scan.Last)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathBoundary"), 0, 0, scan.Best);
    if (scan.Best - scan.RunnerUp < 0.12)
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathAmbiguous"), 0, 0, scan.Best);
    if (!SeamAgrees(previous, current, axis, scan.BestShift))
        return ScrollEstimate::Unreliable(QStringLiteral("FastPathSeamReject"), 0, 0, scan.Best);

    // Read back by the stitch worker: a point whatever the locale.
    const QString margin = QStringLiteral("margin=") + QLocale::c().toString(scan.Best - scan.RunnerUp, 'f', 2);
    SetLast(QStringLiteral("FastPath1D"), margin);
    return ScrollEstimate::Accepted(scan.BestShift, QStringLiteral("FastPath1D"), scan.Best, margin);
}

ScrollEstimate ImageStitcher::EstimateWidePath(const QImage& previous, const QImage& current, ScrollAxis axis,
                                               int maxShift, std::optional<int> direction, int& bestShift,
                                               int& runnerUpShift)
{
    bestShift = 0;
    runnerUpShift = 0;
    if (previous.isNull() || current.isNull() || maxShift < 1)
        return ScrollEstimate::Unreliable(QStringLiteral("WideInvalidFrame"));
    const int along = AxisGeometry::AlongLength(axis, previous.size());
    if (!SameSize(previous, current, axis) || along < 64 || AxisGeometry::CrossLength(axis, previous.size()) < 8)
        return ScrollEstimate::Unreliable(QStringLiteral("WideSizeMismatch"));
    const std::optional<std::vector<float>> a = GrayFrameCache::BrightnessProfile(previous, axis);
    const std::optional<std::vector<float>> b = GrayFrameCache::BrightnessProfile(current, axis);
    if (!a || !b)
        return ScrollEstimate::Unreliable(QStringLiteral("WideExtractFailed"));

    const ProfileScan scan = ScanShifts(*a, *b, along, maxShift, ExpectedSign(direction));
    if (scan.BestShift == 0 || scan.Best < 0.5)
        return ScrollEstimate::Unreliable(QStringLiteral("WideLowScore"), 0, 0, scan.Best);
    if (scan.BestShift == scan.First || scan.BestShift == scan.Last)
        return ScrollEstimate::Unreliable(QStringLiteral("WideBoundary"), 0, 0, scan.Best);
    bestShift = scan.BestShift;
    runnerUpShift = scan.RunnerUpShift;

    if (scan.RunnerUpShift == 0 || scan.Best - scan.RunnerUp >= 0.12) {
        if (!SeamAgrees(previous, current, axis, scan.BestShift))
            return ScrollEstimate::Unreliable(QStringLiteral("WideSeamReject"), 0, 0, scan.Best);
        SetLast(QStringLiteral("Wide1D"), QStringLiteral("n=") + Fixed(scan.Best, 2));
        return ScrollEstimate::Accepted(scan.BestShift, QStringLiteral("Wide1D"), scan.Best,
                                        QStringLiteral("margin=") + Fixed(scan.Best - scan.RunnerUp, 2));
    }

    // Two peaks within 0.12: the pixels of the whole overlap decide.
    const double madBest = FullOverlapMad(previous, current, axis, scan.BestShift);
    const double madRunnerUp = FullOverlapMad(previous, current, axis, scan.RunnerUpShift);
    const double low = std::min(madBest, madRunnerUp);
    const double high = std::max(madBest, madRunnerUp);
    if (low <= 16.0 && high > low && high >= 1.3 * low) {
        const int chosen = madBest <= madRunnerUp ? scan.BestShift : scan.RunnerUpShift;
        if (!(SeamBandMad(previous, current, axis, chosen, 24) <= 12.0))
            return ScrollEstimate::Unreliable(QStringLiteral("WideSeamReject"), 0, 0, scan.Best,
                                              QStringLiteral("winD=") + QString::number(chosen) +
                                                  QStringLiteral(" fullMad=") + Fixed(low, 1));
        SetLast(QStringLiteral("Wide2D"), QStringLiteral("mad=") + Fixed(low, 1));
        return ScrollEstimate::Accepted(chosen, QStringLiteral("Wide2D"), scan.Best,
                                        QStringLiteral("mad=") + Fixed(low, 1) + QLatin1Char('/') + Fixed(high, 1));
    }
    return ScrollEstimate::Unreliable(QStringLiteral("WideAmbiguous"), 0, 0, scan.Best,
                                      QStringLiteral("cand=") + QString::number(scan.BestShift) + QLatin1Char('/') +
                                          QString::number(scan.RunnerUpShift) + QStringLiteral(" fullMad=") +
                                          Fixed(madBest, 1) + QLatin1Char('/') + Fixed(madRunnerUp, 1));
}

} // namespace Ostrane::LongScroll
