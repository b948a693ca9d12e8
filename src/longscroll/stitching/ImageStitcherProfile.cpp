#include "longscroll/AxisGeometry.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace Ostrane::LongScroll {
namespace {

constexpr double NoScore = std::numeric_limits<double>::infinity();

int PixelLuma(const uchar* pixel)
{
    return (pixel[0] * 114 + pixel[1] * 587 + pixel[2] * 299) / 1000;
}

// Read-only luma of a 32-bit frame by along and cross position. Its lines
// are the image's rows: along lines of a vertical frame, cross lines of a
// sideways one.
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
    bool Horizontal() const { return m_horizontal; }
    const uchar* Row(int y) const { return m_bits + y * m_stride; }

private:
    QImage m_image;
    const uchar* m_bits;
    qsizetype m_stride;
    bool m_horizontal;
};

// How many of first, first + step, ... lie below end.
int Samples(int first, int end, int step)
{
    return first < end ? (end - first + step - 1) / step : 0;
}

// Mean |luma difference| over along [from, to) by alongStep and cross
// [0, cross) by crossStep, the current frame read at k - shift. The sum is
// of integers, so walking the image row by row either way gives the same.
double MeanDifference(const LumaView& previous, const LumaView& current, int shift, int from, int to, int alongStep,
                      int cross, int crossStep)
{
    const qint64 count = qint64(Samples(from, to, alongStep)) * Samples(0, cross, crossStep);
    if (count == 0)
        return NoScore;
    qint64 sum = 0;
    if (!previous.Horizontal()) {
        for (int k = from; k < to; k += alongStep) {
            const uchar* a = previous.Row(k);
            const uchar* b = current.Row(k - shift);
            int line = 0;
            for (int c = 0; c < cross; c += crossStep)
                line += std::abs(PixelLuma(a + qsizetype(c) * 4) - PixelLuma(b + qsizetype(c) * 4));
            sum += line;
        }
    } else {
        for (int c = 0; c < cross; c += crossStep) {
            const uchar* a = previous.Row(c);
            const uchar* b = current.Row(c);
            qint64 line = 0;
            for (int k = from; k < to; k += alongStep)
                line += std::abs(PixelLuma(a + qsizetype(k) * 4) - PixelLuma(b + qsizetype(k - shift) * 4));
            sum += line;
        }
    }
    return static_cast<double>(sum) / static_cast<double>(count);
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

// Four lanes of doubles: one AVX register, two SSE registers elsewhere.
using Lanes = double __attribute__((vector_size(32)));

void LoadLanes(Lanes& lanes, const double* at)
{
    std::memcpy(&lanes, at, sizeof(lanes));
}

void StoreLanes(const std::array<Lanes, 2>& lanes, double* to)
{
    std::memcpy(to, lanes.data(), sizeof(lanes));
}

// ProfileCrossCorrelation of the eight shifts first ... first + 7, all of
// one sign. Each shift's sums run in the same order as there, so every value
// is the same to the last bit; they only run side by side, four to a vector
// (products and sums stay apart: there is no fused multiply-add on either
// clone). For positive shifts the previous profile moves with the shift and
// the current one is read from 0 by all; for negative shifts the other way
// round. Lane l reads the moving profile from its offset base + l.
__attribute__((target_clones("avx2", "default"))) void EightCrossCorrelations(const std::vector<double>& previous,
                                                                              const std::vector<double>& current,
                                                                              int first, double* values)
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

    std::array<Lanes, 2> movingSum{};
    double fixedSum = 0.0;
    for (int i = 0; i < common; ++i) {
        for (int v = 0; v < 2; ++v) {
            Lanes x;
            LoadLanes(x, moving + i + 4 * v);
            movingSum[size_t(v)] += x;
        }
        fixedSum += fixed[i];
    }
    std::array<double, 8> movingMean{};
    std::array<double, 8> fixedMean{};
    StoreLanes(movingSum, movingMean.data());
    for (int l = 0; l < 8; ++l) {
        fixedMean[size_t(l)] = fixedSum;
        for (int i = common; i < count[size_t(l)]; ++i) {
            movingMean[size_t(l)] += moving[l + i];
            fixedMean[size_t(l)] += fixed[i];
        }
        movingMean[size_t(l)] /= count[size_t(l)];
        fixedMean[size_t(l)] /= count[size_t(l)];
    }

    std::array<Lanes, 2> m{};
    std::array<Lanes, 2> f{};
    for (int v = 0; v < 2; ++v) {
        LoadLanes(m[size_t(v)], movingMean.data() + 4 * v);
        LoadLanes(f[size_t(v)], fixedMean.data() + 4 * v);
    }
    std::array<Lanes, 2> products{};
    std::array<Lanes, 2> movingSquares{};
    std::array<Lanes, 2> fixedSquares{};
    for (int i = 0; i < common; ++i) {
        const Lanes q = {fixed[i], fixed[i], fixed[i], fixed[i]};
        for (int v = 0; v < 2; ++v) {
            Lanes x;
            LoadLanes(x, moving + i + 4 * v);
            x -= m[size_t(v)];
            const Lanes y = q - f[size_t(v)];
            products[size_t(v)] += x * y;
            movingSquares[size_t(v)] += x * x;
            fixedSquares[size_t(v)] += y * y;
        }
    }
    std::array<double, 8> covariance{};
    std::array<double, 8> squaresMoving{};
    std::array<double, 8> squaresFixed{};
    StoreLanes(products, covariance.data());
    StoreLanes(movingSquares, squaresMoving.data());
    StoreLanes(fixedSquares, squaresFixed.data());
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

ProfileScan ComputeScan(const std::vector<float>& previous, const std::vector<float>& current, int along, int maxShift,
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

// The wide path scans the profiles the fast path has just scanned, most
// often over the same shifts: the last scan of the thread is kept with
// what it was made from.
struct ScanMemory
{
    std::vector<float> Previous;
    std::vector<float> Current;
    int Along = 0;
    int MaxShift = 0;
    int Sign = 0;
    ProfileScan Scan;
};

ProfileScan ScanShifts(const std::vector<float>& previous, const std::vector<float>& current, int along, int maxShift,
                       int sign)
{
    thread_local std::optional<ScanMemory> last;
    if (last && last->Along == along && last->MaxShift == maxShift && last->Sign == sign &&
        last->Previous == previous && last->Current == current)
        return last->Scan;
    const ProfileScan scan = ComputeScan(previous, current, along, maxShift, sign);
    last = ScanMemory{previous, current, along, maxShift, sign, scan};
    return scan;
}

bool SameSize(const QImage& previous, const QImage& current, ScrollAxis axis)
{
    return AxisGeometry::AlongLength(axis, previous.size()) == AxisGeometry::AlongLength(axis, current.size()) &&
           AxisGeometry::CrossLength(axis, previous.size()) == AxisGeometry::CrossLength(axis, current.size());
}

bool SeamAgrees(const QImage& previous, const QImage& current, ScrollAxis axis, int shift)
{
    // The seam band is the cheaper test; the whole overlap only when it passes.
    if (ImageStitcher::SeamBandMad(previous, current, axis, shift, 24) > 12.0)
        return false;
    return ImageStitcher::FullOverlapMad(previous, current, axis, shift) <= 16.0;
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
    const int count = Samples(0, cross, step);
    // Integer sums per along line, whichever way the rows are walked.
    std::vector<int> sums(static_cast<size_t>(along), 0);
    if (!view.Horizontal()) {
        for (int k = 0; k < along; ++k) {
            const uchar* row = view.Row(k);
            int sum = 0;
            for (int c = 0; c < cross; c += step)
                sum += PixelLuma(row + qsizetype(c) * 4);
            sums[static_cast<size_t>(k)] = sum;
        }
    } else {
        for (int c = 0; c < cross; c += step) {
            const uchar* row = view.Row(c);
            for (int k = 0; k < along; ++k)
                sums[static_cast<size_t>(k)] += PixelLuma(row + qsizetype(k) * 4);
        }
    }
    std::vector<float> profile(static_cast<size_t>(along));
    for (int k = 0; k < along; ++k)
        profile[static_cast<size_t>(k)] =
            count == 0 ? 0.0f : static_cast<float>(sums[static_cast<size_t>(k)]) / static_cast<float>(count);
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
