#include "core/translation/ImageBackgroundModel.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ostrane::Core {

namespace {

constexpr quint32 OpaqueBlack = 0xFF000000u;
constexpr quint32 OpaqueWhite = 0xFFFFFFFFu;
// How far Repair and its neighbour search look for clean background.
constexpr int SearchSteps = 24;

bool IsOpaque(quint32 color)
{
    return color > 0xFEFFFFFFu;
}

quint32 Rgb(int red, int green, int blue)
{
    return OpaqueBlack | (static_cast<quint32>(red) << 16) | (static_cast<quint32>(green) << 8) |
           static_cast<quint32>(blue);
}

int ClampedChannel(double value)
{
    return std::clamp(SaturatingTruncateToInt(value), 0, 255);
}

int InkThreshold(int flatness)
{
    return std::clamp(2 * flatness, 22, 90);
}

// The element at `index` of the ascending list whose values below 256 are
// counted in `histogram` and the rest listed, sorted, in `overflow`.
int SortedElement(const std::array<int, 256>& histogram, const std::vector<int>& overflow, int index)
{
    int running = 0;
    for (int value = 0; value < 256; ++value) {
        running += histogram[value];
        if (running > index)
            return value;
    }
    return overflow[index - running];
}

} // namespace

BackgroundProfile ImageBackgroundModel::Analyze(std::span<const quint32> pixels, int width, int height,
                                                const QRectF& textRect, const std::optional<QList<QPointF>>& points,
                                                const std::optional<QList<float>>& charEdges)
{
    const bool usable = HoldsPicture(pixels, width, height);
    const Picture picture{pixels, usable ? width : 0, usable ? height : 0};
    GlyphArea area;
    area.X = static_cast<float>(textRect.x());
    area.Y = static_cast<float>(textRect.y());
    area.Width = static_cast<float>(textRect.width());
    area.Height = static_cast<float>(textRect.height());
    if (points && points->size() == 4)
        area.Corners = &*points;
    if (charEdges && charEdges->size() >= 2)
        area.Edges = &*charEdges;

    const qint64 left = qint64(SaturatingTruncateToInt(std::ceil(area.X))) - 2;
    const qint64 top = qint64(SaturatingTruncateToInt(std::ceil(area.Y))) - 2;
    const qint64 right = left + SaturatingTruncateToInt(std::ceil(area.Width)) + 4;
    const qint64 bottom = top + SaturatingTruncateToInt(std::ceil(area.Height)) + 4;
    const qint64 clippedLeft = std::max<qint64>(left, 0);
    const qint64 clippedTop = std::max<qint64>(top, 0);
    const qint64 clippedWidth = std::max<qint64>(std::min<qint64>(right, picture.Width) - clippedLeft, 0);
    const qint64 clippedHeight = std::max<qint64>(std::min<qint64>(bottom, picture.Height) - clippedTop, 0);
    const QRect block(static_cast<int>(clippedLeft), static_cast<int>(clippedTop), static_cast<int>(clippedWidth),
                      static_cast<int>(clippedHeight));
    if (block.width() < 3 || block.height() < 3)
        return Untrusted(block);

    const std::vector<BorderSample> samples = CollectBorder(picture, block);
    const int sampleCount = static_cast<int>(samples.size());
    if (sampleCount < 8)
        return Untrusted(block);

    BackgroundProfile profile;
    profile.Bounds = block;
    profile.Background = MedianColor(samples);
    Histogram differences{};
    for (const BorderSample& sample : samples)
        ++differences[Difference(sample.Color, profile.Background)];
    profile.Flatness = PercentileAt(differences, 0, sampleCount, 50);

    const int inkThreshold = InkThreshold(profile.Flatness);
    Histogram inlierDifferences{};
    int ringInk = 0;
    for (int difference = 0; difference < 256; ++difference) {
        if (difference > inkThreshold)
            ringInk += differences[difference];
        else
            inlierDifferences[difference] = differences[difference];
    }
    const int inlierCount = sampleCount - ringInk;
    if (inlierCount < 8)
        return Untrusted(block);
    profile.RingInkPercent = SaturatingRoundToInt(ringInk * 100.0 / sampleCount);
    profile.FlatnessP95 = PercentileAt(inlierDifferences, 0, inlierCount, 95);

    MaskResult mask = BuildMask(picture, block, area, profile.Background, profile.Flatness);
    const double textArea = double(area.Width) * double(area.Height);
    profile.InkRatio = textArea > 0 ? mask.InkCount / textArea : 1.0;
    profile.TextColor = mask.TextColor;

    const Periodicity period = DetectPeriodicity(picture, block, mask.Mask);
    profile.PeriodStrength = period.Strength;
    profile.Period = period.Period;
    profile.PeriodAmplitude = period.Amplitude;

    PlaneFit plane = FitPlane(samples, profile.Background, inkThreshold, block);
    profile.PlaneResidual = plane.Residual;
    profile.PlaneResidualP95 = plane.ResidualP95;
    profile.PlaneSlope = plane.Slope;

    if (profile.PeriodStrength > 54 && profile.PeriodAmplitude > 5 && profile.Period >= 2 && profile.Period <= 24)
        profile.Kind = BackgroundKind::Texture;
    else if (profile.RingInkPercent < 26 && profile.Flatness < 4 && profile.FlatnessP95 < 9)
        profile.Kind = BackgroundKind::Solid;
    else if (profile.RingInkPercent < 26 && profile.PlaneResidualP95 < 9)
        profile.Kind = BackgroundKind::Gradient;
    else
        profile.Kind = BackgroundKind::Complex;

    profile.Trusted = mask.InkCount > 2 && profile.InkRatio <= 0.55;
    if (profile.Kind == BackgroundKind::Gradient)
        profile.Plane = plane.Plane;
    profile.Mask = std::move(mask.Mask);
    return profile;
}

bool ImageBackgroundModel::Repair(std::span<quint32> pixels, int width, int height, const BackgroundProfile& profile)
{
    if (!profile.Trusted || profile.Mask.empty() || profile.Kind == BackgroundKind::Texture ||
        profile.Kind == BackgroundKind::Complex)
        return false;
    const QRect& bounds = profile.Bounds;
    // A profile of another picture, or of a differently sized one, repairs nothing.
    if (!HoldsPicture(pixels, width, height) || !QRect(0, 0, width, height).contains(bounds) ||
        profile.Mask.size() != size_t(bounds.width()) * size_t(bounds.height()))
        return false;

    const Picture picture{pixels, width, height};
    // Every read happens before the first write, so repaired pixels never
    // feed their neighbours.
    std::vector<std::pair<qsizetype, quint32>> repaints;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const size_t maskIndex = size_t(y - bounds.y()) * size_t(bounds.width()) + size_t(x - bounds.x());
            if (profile.Mask[maskIndex] == 0 || !IsOpaque(picture.At(x, y)))
                continue;
            std::optional<quint32> color = Interpolate(picture, profile, x, y, true);
            if (!color)
                color = Interpolate(picture, profile, x, y, false);
            if (!color) {
                if (profile.Kind != BackgroundKind::Solid)
                    return false;
                color = profile.Background;
            }
            repaints.emplace_back(qsizetype(y) * width + x, OpaqueBlack | (*color & 0x00FFFFFFu));
        }
    }
    if (repaints.empty())
        return false;
    for (const auto& [index, value] : repaints)
        pixels[index] = value;
    return true;
}

bool ImageBackgroundModel::CanBorrowBlank(const BackgroundProfile& profile)
{
    return profile.Trusted && (profile.Kind == BackgroundKind::Solid || profile.Kind == BackgroundKind::Gradient);
}

bool ImageBackgroundModel::IsBlankStrip(std::span<const quint32> pixels, int width, int height,
                                        const BackgroundProfile& profile, bool vertical, int line, int from, int to)
{
    if (!HoldsPicture(pixels, width, height))
        return false;
    const Picture picture{pixels, width, height};
    const int end = std::min(to, vertical ? height : width);
    for (int i = std::max(0, from); i < end; ++i) {
        const int x = vertical ? line : i;
        const int y = vertical ? i : line;
        if (!picture.Contains(x, y))
            return false;
        const quint32 color = picture.At(x, y);
        if (!IsOpaque(color) || Difference(color, ReferenceColor(profile, x, y)) > 4)
            return false;
    }
    return true;
}

ImageBackgroundModel::PanelColorChoice ImageBackgroundModel::PanelColors(const BackgroundProfile& profile, float x,
                                                                         float y)
{
    const quint32 background = ReferenceColor(profile, SaturatingRoundToInt(x), SaturatingRoundToInt(y));
    const int contrast = Difference(profile.TextColor, background);
    if (contrast >= 22)
        return {contrast, background, profile.TextColor};
    const quint32 text =
        Difference(background, OpaqueBlack) < Difference(background, OpaqueWhite) ? OpaqueWhite : OpaqueBlack;
    return {Difference(text, background), background, text};
}

std::vector<BorderSample> ImageBackgroundModel::CollectBorder(const Picture& picture, const QRect& block)
{
    std::vector<BorderSample> samples;
    samples.reserve(2 * size_t(block.width()) + 2 * size_t(block.height()));
    const auto take = [&](int x, int y) {
        const quint32 color = picture.At(x, y);
        if (IsOpaque(color))
            samples.push_back({x, y, color});
    };
    for (int x = block.left(); x <= block.right(); ++x) {
        take(x, block.top());
        if (block.height() > 1)
            take(x, block.bottom());
    }
    for (int y = block.top() + 1; y < block.bottom(); ++y) {
        take(block.left(), y);
        if (block.width() > 1)
            take(block.right(), y);
    }
    return samples;
}

quint32 ImageBackgroundModel::MedianColor(std::span<const BorderSample> samples)
{
    std::array<Histogram, 3> channels{};
    for (const BorderSample& sample : samples) {
        for (int index = 0; index < 3; ++index)
            ++channels[index][Channel(sample.Color, index)];
    }
    return MedianOfChannels(channels, static_cast<int>(samples.size()));
}

quint32 ImageBackgroundModel::MedianOfChannels(const std::array<Histogram, 3>& channels, int count)
{
    return Rgb(PercentileAt(channels[0], 0, count, 50), PercentileAt(channels[1], 0, count, 50),
               PercentileAt(channels[2], 0, count, 50));
}

int ImageBackgroundModel::PercentileAt(std::span<const int> histogram, int offset, int count, int p)
{
    if (count <= 0)
        return 0;
    const qint64 product = qint64(count) * p;
    const qint64 target = (product + 99) / 100;
    qint64 running = 0;
    for (int bin = 0; bin < 256; ++bin) {
        running += histogram[offset + bin];
        if (running >= target)
            return bin;
    }
    return 0;
}

int ImageBackgroundModel::Difference(quint32 a, quint32 b)
{
    int largest = 0;
    for (int index = 0; index < 3; ++index)
        largest = std::max(largest, std::abs(Channel(a, index) - Channel(b, index)));
    return largest;
}

double ImageBackgroundModel::Luma(quint32 color)
{
    return 0.299 * Channel(color, 0) + 0.587 * Channel(color, 1) + 0.114 * Channel(color, 2);
}

int ImageBackgroundModel::Channel(quint32 color, int index)
{
    return static_cast<int>((color >> (16 - 8 * index)) & 0xFFu);
}

ImageBackgroundModel::MaskResult ImageBackgroundModel::BuildMask(const Picture& picture, const QRect& block,
                                                                 const GlyphArea& area, quint32 reference, int flatness)
{
    const size_t size = size_t(block.width()) * size_t(block.height());
    std::vector<quint8> marks(size);
    MaskResult result;
    result.Mask.resize(size);
    result.InkCount = Scan(picture, block, area, reference, InkThreshold(flatness), marks, result.Mask);
    // Faint text on a flat background.
    if (result.InkCount < 3 && flatness <= 4)
        result.InkCount = Scan(picture, block, area, reference, 8, marks, result.Mask);
    result.TextColor = result.InkCount >= 1 ? StrokeColor(picture, block, result.Mask, reference) : reference;
    return result;
}

int ImageBackgroundModel::Scan(const Picture& picture, const QRect& block, const GlyphArea& area, quint32 reference,
                               int threshold, std::vector<quint8>& marks, std::vector<quint8>& mask)
{
    const int blockWidth = block.width();
    std::fill(marks.begin(), marks.end(), quint8(0));
    int ink = 0;
    for (int y = block.top(); y <= block.bottom(); ++y) {
        for (int x = block.left(); x <= block.right(); ++x) {
            const quint32 color = picture.At(x, y);
            if (!InsideGlyph(area, x, y) || !IsOpaque(color) || Difference(color, reference) <= threshold)
                continue;
            marks[size_t(y - block.y()) * size_t(blockWidth) + size_t(x - block.x())] = 255;
            ++ink;
        }
    }
    // One pixel of dilation covers the anti-aliased rim of every stroke.
    std::fill(mask.begin(), mask.end(), quint8(0));
    const int blockHeight = block.height();
    for (int row = 0; row < blockHeight; ++row) {
        for (int column = 0; column < blockWidth; ++column) {
            if (marks[size_t(row) * size_t(blockWidth) + size_t(column)] == 0)
                continue;
            for (int y = std::max(0, row - 1); y <= std::min(blockHeight - 1, row + 1); ++y) {
                for (int x = std::max(0, column - 1); x <= std::min(blockWidth - 1, column + 1); ++x)
                    mask[size_t(y) * size_t(blockWidth) + size_t(x)] = 255;
            }
        }
    }
    return ink;
}

bool ImageBackgroundModel::InsideGlyph(const GlyphArea& area, int x, int y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (fx < area.X - 1 || fx >= area.X + area.Width + 1 || fy < area.Y - 1 || fy >= area.Y + area.Height + 1)
        return false;
    if (area.Corners && !InQuad(fx + 0.5f, fy + 0.5f, *area.Corners))
        return false;
    if (!area.Edges)
        return true;
    const QList<float>& edges = *area.Edges;
    for (qsizetype index = 0; index + 1 < edges.size(); ++index) {
        if (fx >= edges[index] - 1 && fx < edges[index + 1] + 1)
            return true;
    }
    return false;
}

bool ImageBackgroundModel::InQuad(double px, double py, const QList<QPointF>& points)
{
    bool positive = false;
    bool negative = false;
    for (int index = 0; index < 4; ++index) {
        const QPointF& a = points[index];
        const QPointF& b = points[(index + 1) % 4];
        const double cross = (b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y());
        // A point on an edge's line decides nothing.
        if (std::abs(cross) < 1e-9)
            continue;
        (cross > 0 ? positive : negative) = true;
    }
    return !(positive && negative);
}

quint32 ImageBackgroundModel::StrokeColor(const Picture& picture, const QRect& block, std::span<const quint8> mask,
                                          quint32 reference)
{
    const auto forEachInk = [&](auto&& visit) {
        for (int y = block.top(); y <= block.bottom(); ++y) {
            for (int x = block.left(); x <= block.right(); ++x) {
                const quint32 color = picture.At(x, y);
                if (mask[size_t(y - block.y()) * size_t(block.width()) + size_t(x - block.x())] != 0 && IsOpaque(color))
                    visit(color);
            }
        }
    };
    Histogram differences{};
    int count = 0;
    forEachInk([&](quint32 color) {
        const int difference = Difference(color, reference);
        if (difference > 0) {
            ++differences[difference];
            ++count;
        }
    });
    if (count == 0)
        return reference;

    // The most distant tenth of the ink is the stroke core, not its
    // anti-aliased edge.
    const int wanted = std::max(1, count / 10);
    int level = 1;
    int running = 0;
    for (int candidate = 255; candidate >= 1; --candidate) {
        running += differences[candidate];
        if (running >= wanted) {
            level = candidate;
            break;
        }
    }
    std::array<Histogram, 3> channels{};
    int coreCount = 0;
    forEachInk([&](quint32 color) {
        if (Difference(color, reference) < level)
            return;
        for (int index = 0; index < 3; ++index)
            ++channels[index][Channel(color, index)];
        ++coreCount;
    });
    return MedianOfChannels(channels, coreCount);
}

ImageBackgroundModel::Periodicity ImageBackgroundModel::DetectPeriodicity(const Picture& picture, const QRect& block,
                                                                          std::span<const quint8> mask)
{
    const int blockWidth = block.width();
    const int blockHeight = block.height();
    const bool masked = mask.size() == size_t(blockWidth) * size_t(blockHeight);
    std::vector<double> columns(static_cast<size_t>(blockWidth));
    std::vector<double> rows(static_cast<size_t>(blockHeight));
    std::vector<int> columnCounts(static_cast<size_t>(blockWidth));
    std::vector<int> rowCounts(static_cast<size_t>(blockHeight));
    for (int row = 0; row < blockHeight; ++row) {
        for (int column = 0; column < blockWidth; ++column) {
            if (masked && mask[size_t(row) * size_t(blockWidth) + size_t(column)] != 0)
                continue;
            const double luma = Luma(picture.At(block.x() + column, block.y() + row));
            columns[size_t(column)] += luma;
            rows[size_t(row)] += luma;
            ++columnCounts[size_t(column)];
            ++rowCounts[size_t(row)];
        }
    }
    // A line without background pixels is missing (negative).
    const auto toMeans = [](std::vector<double>& sums, const std::vector<int>& counts) {
        for (size_t index = 0; index < sums.size(); ++index)
            sums[index] = counts[index] > 0 ? sums[index] / counts[index] : -1.0;
    };
    toMeans(columns, columnCounts);
    toMeans(rows, rowCounts);

    const Periodicity byColumns = StrongestPeak(columns);
    const Periodicity byRows = StrongestPeak(rows);
    return byRows.Strength > byColumns.Strength ? byRows : byColumns;
}

ImageBackgroundModel::Periodicity ImageBackgroundModel::StrongestPeak(std::span<const double> profile)
{
    const int n = static_cast<int>(profile.size());
    const auto valid = [&](int index) { return profile[size_t(index)] >= 0; };
    int count = 0;
    double sumI = 0;
    double sumII = 0;
    double sumV = 0;
    double sumIV = 0;
    for (int index = 0; index < n; ++index) {
        if (!valid(index))
            continue;
        const double value = profile[size_t(index)];
        ++count;
        sumI += index;
        sumII += double(index) * index;
        sumV += value;
        sumIV += index * value;
    }
    if (count <= 4)
        return {};
    const double determinant = count * sumII - sumI * sumI;
    if (std::abs(determinant) < 1e-9)
        return {};
    const double slope = (count * sumIV - sumI * sumV) / determinant;
    const double intercept = (sumV - slope * sumI) / count;
    const auto residual = [&](int index) { return profile[size_t(index)] - (slope * index + intercept); };

    double energy = 0;
    std::vector<double> magnitudes;
    magnitudes.reserve(size_t(count));
    for (int index = 0; index < n; ++index) {
        if (!valid(index))
            continue;
        const double r = residual(index);
        energy += r * r;
        magnitudes.push_back(std::abs(r));
    }
    if (energy <= 1e-6)
        return {};
    const auto middle = magnitudes.begin() + count / 2;
    std::nth_element(magnitudes.begin(), middle, magnitudes.end());

    Periodicity result;
    result.Amplitude = SaturatingRoundToInt(*middle);
    const int maxLag = n < 48 ? n / 2 : 24;
    double best = 0;
    for (int lag = 2; lag <= maxLag; ++lag) {
        int pairs = 0;
        double sum = 0;
        for (int index = 0; index + lag < n; ++index) {
            if (!valid(index) || !valid(index + lag))
                continue;
            ++pairs;
            sum += residual(index) * residual(index + lag);
        }
        if (pairs <= 4)
            continue;
        const double correlation = sum / energy;
        // An equal correlation keeps the shorter period.
        if (correlation > best) {
            best = correlation;
            result.Period = lag;
        }
    }
    if (result.Period != 0)
        result.Strength = static_cast<int>(std::clamp(best * 100, 0.0, 100.0));
    return result;
}

ImageBackgroundModel::PlaneFit ImageBackgroundModel::FitPlane(std::span<const BorderSample> samples, quint32 background,
                                                              int inkThreshold, const QRect& block)
{
    // The inliers are the samples within the ink threshold of the background.
    const auto inlier = [&](const BorderSample& sample) {
        return Difference(sample.Color, background) <= inkThreshold;
    };
    double n = 0;
    double sumX = 0;
    double sumY = 0;
    double sumXX = 0;
    double sumXY = 0;
    double sumYY = 0;
    std::array<double, 3> sumC{};
    std::array<double, 3> sumCX{};
    std::array<double, 3> sumCY{};
    for (const BorderSample& sample : samples) {
        if (!inlier(sample))
            continue;
        const double dx = sample.X - block.x();
        const double dy = sample.Y - block.y();
        n += 1;
        sumX += dx;
        sumY += dy;
        sumXX += dx * dx;
        sumXY += dx * dy;
        sumYY += dy * dy;
        for (int index = 0; index < 3; ++index) {
            const double c = Channel(sample.Color, index);
            sumC[index] += c;
            sumCX[index] += c * dx;
            sumCY[index] += c * dy;
        }
    }
    if (n == 0)
        return {};

    PlaneFit fit;
    std::array<double, 9> plane{};
    for (int index = 0; index < 3; ++index) {
        const std::optional<std::array<double, 3>> solution = Solve3x3({{
            {n, sumX, sumY, sumC[index]},
            {sumX, sumXX, sumXY, sumCX[index]},
            {sumY, sumXY, sumYY, sumCY[index]},
        }});
        if (!solution)
            return {};
        std::copy(solution->begin(), solution->end(), plane.begin() + 3 * index);
        fit.Slope = std::max(fit.Slope, ClampedChannel(std::abs((*solution)[1]) + std::abs((*solution)[2])));
    }

    // Residuals below 256 are counted, larger ones (a wild fit) listed.
    std::array<int, 256> residuals{};
    std::vector<int> overflow;
    int count = 0;
    for (const BorderSample& sample : samples) {
        if (!inlier(sample))
            continue;
        const double dx = sample.X - block.x();
        const double dy = sample.Y - block.y();
        double largest = 0;
        for (int index = 0; index < 3; ++index) {
            const double predicted = plane[3 * index] + plane[3 * index + 1] * dx + plane[3 * index + 2] * dy;
            largest = std::max(largest, std::abs(Channel(sample.Color, index) - predicted));
        }
        const int residual = SaturatingTruncateToInt(largest);
        if (residual < 256)
            ++residuals[residual];
        else
            overflow.push_back(residual);
        ++count;
    }
    std::sort(overflow.begin(), overflow.end());
    fit.Residual = SortedElement(residuals, overflow, count / 2);
    const int p95Index = SaturatingTruncateToInt(std::ceil(count * 0.95)) - 1;
    fit.ResidualP95 = SortedElement(residuals, overflow, std::min(p95Index, count - 1));
    fit.Plane = plane;
    return fit;
}

std::optional<std::array<double, 3>>
ImageBackgroundModel::Solve3x3(const std::array<std::array<double, 4>, 3>& augmented)
{
    std::array<std::array<double, 4>, 3> m = augmented;
    for (int column = 0; column < 3; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 3; ++row) {
            if (std::abs(m[row][column]) > std::abs(m[pivot][column]))
                pivot = row;
        }
        if (std::abs(m[pivot][column]) < 1e-9)
            return std::nullopt;
        std::swap(m[column], m[pivot]);
        for (int row = column + 1; row < 3; ++row) {
            const double factor = m[row][column] / m[column][column];
            for (int k = column; k < 4; ++k)
                m[row][k] -= factor * m[column][k];
        }
    }
    std::array<double, 3> unknowns{};
    for (int row = 2; row >= 0; --row) {
        double value = m[row][3];
        for (int k = row + 1; k < 3; ++k)
            value -= m[row][k] * unknowns[k];
        unknowns[row] = value / m[row][row];
    }
    return unknowns;
}

quint32 ImageBackgroundModel::ReferenceColor(const BackgroundProfile& profile, int x, int y)
{
    if (profile.Kind != BackgroundKind::Gradient || !profile.Plane)
        return profile.Background;
    const std::array<double, 9>& plane = *profile.Plane;
    const double dx = x - profile.Bounds.x();
    const double dy = y - profile.Bounds.y();
    std::array<int, 3> channels{};
    for (int index = 0; index < 3; ++index)
        channels[index] = ClampedChannel(plane[3 * index] + plane[3 * index + 1] * dx + plane[3 * index + 2] * dy);
    return Rgb(channels[0], channels[1], channels[2]);
}

int ImageBackgroundModel::AllowedDrift(const BackgroundProfile& profile)
{
    switch (profile.Kind) {
    case BackgroundKind::Solid:
        return std::max(1, profile.FlatnessP95);
    case BackgroundKind::Gradient:
        return std::max(2, profile.PlaneResidualP95);
    case BackgroundKind::Texture:
    case BackgroundKind::Complex:
        break;
    }
    return std::max(2, 2 * profile.FlatnessP95);
}

int ImageBackgroundModel::Nearest(const Picture& picture, const BackgroundProfile& profile, int x, int y, bool vertical,
                                  int direction)
{
    const QRect& bounds = profile.Bounds;
    const int drift = AllowedDrift(profile);
    for (int step = 1; step <= SearchSteps; ++step) {
        const int px = vertical ? x : x + direction * step;
        const int py = vertical ? y + direction * step : y;
        if (!picture.Contains(px, py))
            return -1;
        const quint32 color = picture.At(px, py);
        if (!IsOpaque(color))
            continue;
        if (bounds.contains(px, py) &&
            profile.Mask[size_t(py - bounds.y()) * size_t(bounds.width()) + size_t(px - bounds.x())] != 0)
            continue;
        if (Difference(color, ReferenceColor(profile, px, py)) <= drift)
            return vertical ? py : px;
    }
    return -1;
}

std::optional<quint32> ImageBackgroundModel::Interpolate(const Picture& picture, const BackgroundProfile& profile,
                                                         int x, int y, bool vertical)
{
    const int low = Nearest(picture, profile, x, y, vertical, -1);
    const int high = Nearest(picture, profile, x, y, vertical, +1);
    const auto colorAt = [&](int coordinate) {
        return vertical ? picture.At(x, coordinate) : picture.At(coordinate, y);
    };
    if (low < 0 && high < 0)
        return std::nullopt;
    if (low < 0)
        return colorAt(high);
    if (high < 0)
        return colorAt(low);
    const int position = vertical ? y : x;
    return Blend(colorAt(low), colorAt(high), position - low, high - position);
}

quint32 ImageBackgroundModel::Blend(quint32 low, quint32 high, int a, int b)
{
    const int total = std::max(1, a + b);
    std::array<int, 3> channels{};
    for (int index = 0; index < 3; ++index)
        channels[index] = (a * Channel(high, index) + b * Channel(low, index)) / total;
    return Rgb(channels[0], channels[1], channels[2]);
}

BackgroundProfile ImageBackgroundModel::Untrusted(const QRect& block)
{
    // The member defaults are the placeholder's values.
    BackgroundProfile profile;
    profile.Bounds = block;
    return profile;
}

bool ImageBackgroundModel::HoldsPicture(std::span<const quint32> pixels, int width, int height)
{
    return width >= 0 && height >= 0 && qint64(width) * qint64(height) <= qint64(pixels.size());
}

} // namespace Ostrane::Core
