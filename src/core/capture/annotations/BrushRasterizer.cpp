#include "core/capture/annotations/BrushRasterizer.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/StrokeShape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace Ostrane::Core::Capture::Annotations {

namespace {

// Below this speed (pixels per millisecond) the ink keeps its full width; it
// reaches the narrowest from 0.35 + 3.15 on.
constexpr double SlowSpeed = 0.35;
constexpr double SpeedRange = 3.15;
constexpr double CornerDegrees = 12.0;
constexpr int MaxCornerSteps = 32;
// A grid larger than this is no stroke anyone drew.
constexpr qint64 MaxGridCells = qint64(1) << 28;

constexpr std::uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;
constexpr std::uint32_t MinusOneBits = 0xBF800000u;
constexpr std::uint32_t OneBits = 0x3F800000u;

class KeyHash
{
public:
    void Add(std::uint64_t value)
    {
        m_hash ^= value;
        m_hash *= FnvPrime;
    }
    void Add(float value) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = FnvOffsetBasis;
};

std::uint64_t TimeWord(double t)
{
    if (!(t > 0))
        return 0;
    if (t >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(t);
}

double SampleDistance(const StrokePoint& a, const StrokePoint& b)
{
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

double Narrowing(double speed)
{
    return std::clamp((speed - SlowSpeed) / SpeedRange, 0.0, 1.0);
}

float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2 * p1 + t * (p2 - p0) + t2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) + t3 * (3 * p1 - p0 - 3 * p2 + p3));
}

float Length(const BrushRasterizer::PathPoint& a, const BrushRasterizer::PathPoint& b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

} // namespace

BrushCoverage BrushRasterizer::Build(const StrokeShape& stroke)
{
    BrushCoverage grid;
    grid.Key = ComputeKey(stroke);
    const QList<StrokePoint>& samples = stroke.Points();
    if (samples.isEmpty())
        return grid;

    const float w = std::max(1.0f, stroke.Thickness());
    const float step = std::max(1.0f, w * 0.5f);
    const QList<float> widths = ComputeWidths(samples, w, stroke.Profile());
    const QList<PathPoint> path = BuildSmoothedPath(samples, widths, w, step);

    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = maxX;
    for (const PathPoint& p : path) {
        const float r = std::max(1.0f, p.Width) * 0.5f + 0.5f;
        minX = std::min(minX, p.X - r);
        minY = std::min(minY, p.Y - r);
        maxX = std::max(maxX, p.X + r);
        maxY = std::max(maxY, p.Y + r);
    }
    const double originX = std::floor(minX);
    const double originY = std::floor(minY);
    const double gridWidth = std::ceil(maxX) - originX + 1;
    const double gridHeight = std::ceil(maxY) - originY + 1;
    if (!(gridWidth * gridHeight <= static_cast<double>(MaxGridCells)) ||
        std::abs(originX) > std::numeric_limits<int>::max() / 2 ||
        std::abs(originY) > std::numeric_limits<int>::max() / 2)
        return grid;
    grid.OriginX = static_cast<int>(originX);
    grid.OriginY = static_cast<int>(originY);
    grid.Width = static_cast<int>(gridWidth);
    grid.Height = static_cast<int>(gridHeight);
    grid.Coverage = QByteArray(static_cast<qsizetype>(grid.Width) * grid.Height, '\0');

    const QList<PathPoint> spine = BuildRenderSpine(path, step);
    const bool dashed = stroke.LineStyle() == AnnotationLineStyle::DashLarge;
    const float dash = std::max(10.0f, 4 * w);
    const float gap = std::max(7.0f, 3 * w);

    float walked = 0;
    for (qsizetype i = 1; i < spine.size(); ++i) {
        const float length = Length(spine[i - 1], spine[i]);
        if (!(length > 0))
            continue;
        if (dashed)
            PaintDashedSegment(grid, spine[i - 1], spine[i], length, walked, dash, gap);
        else
            PaintSegmentField(grid, spine[i - 1], spine[i]);
        walked += length;
    }
    if (walked == 0)
        PaintSegmentField(grid, spine.back(), spine.back());
    return grid;
}

float BrushRasterizer::GetInkOpacity(const StrokeShape& stroke)
{
    const float opacity = stroke.Profile().Opacity * static_cast<float>(qAlpha(stroke.Color())) / 255.0f;
    return std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
}

QImage BrushRasterizer::BakeBitmap(const BrushCoverage& coverage, QRgb color, float opacity)
{
    const float clamped = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    const int o = static_cast<int>(clamped * 255 + 0.5f);
    if (coverage.IsEmpty() || o <= 0)
        return {};

    QImage bitmap(coverage.Width, coverage.Height, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) {
        AppLogger::Warn(QStringLiteral("BrushRasterizer.BakeBitmap 失败: ") +
                        QStringLiteral("cannot allocate a %1 x %2 image").arg(coverage.Width).arg(coverage.Height));
        return {};
    }
    const Palette palette = BuildPalette(color, o);
    const auto* cells = reinterpret_cast<const std::uint8_t*>(coverage.Coverage.constData());
    for (int y = 0; y < coverage.Height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const std::uint8_t* source = cells + static_cast<qsizetype>(y) * coverage.Width;
        for (int x = 0; x < coverage.Width; ++x)
            row[x] = palette.Colors[palette.Alpha[source[x]]];
    }
    return bitmap;
}

std::pair<float, QRgb> BrushRasterizer::BakeKey(QRgb color, float opacity)
{
    return {std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f), color};
}

std::uint64_t BrushRasterizer::ComputeKey(const StrokeShape& stroke)
{
    KeyHash hash;
    const QList<StrokePoint>& samples = stroke.Points();
    hash.Add(static_cast<std::uint64_t>(samples.size()));
    hash.Add(stroke.Thickness());
    hash.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(stroke.LineStyle())));
    for (const StrokePoint& p : samples) {
        hash.Add(p.X);
        hash.Add(p.Y);
        hash.Add(static_cast<std::uint64_t>(MinusOneBits));
        hash.Add(TimeWord(p.T));
    }
    const BrushProfile& profile = stroke.Profile();
    hash.Add(profile.Opacity);
    hash.Add(static_cast<std::uint64_t>(OneBits));
    hash.Add(static_cast<std::uint64_t>(profile.TaperStrength > 0 ? 1 : 0));
    hash.Add(profile.TaperStrength);
    hash.Add(profile.Smoothing);
    hash.Add(profile.MinWidthRatio);
    return hash.Value();
}

float BrushRasterizer::GetSupportRadiusPx(float width)
{
    return 0.5f + std::max(1.0f, width) * 0.5f;
}

QList<float> BrushRasterizer::ComputeWidths(const QList<StrokePoint>& samples, float width, const BrushProfile& profile)
{
    const float taper = profile.TaperStrength;
    QList<float> widths(samples.size(), width);
    if (!(taper > 0))
        return widths;

    const float minWidth = width * profile.MinWidthRatio;
    double speed = 0;
    if (samples.size() >= 2 && samples[1].T > samples[0].T)
        speed = SampleDistance(samples[0], samples[1]) / (samples[1].T - samples[0].T);
    double d = 1 - Narrowing(speed);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (i > 0) {
            const double dt = samples[i].T - samples[i - 1].T;
            const double current = dt > 0 ? SampleDistance(samples[i - 1], samples[i]) / dt : speed;
            speed = 0.7 * speed + 0.3 * current;
        }
        const double h = Narrowing(speed);
        // A narrowed stroke widens again only gradually.
        d = 1 - (1 - std::min(1 - h, d + 0.25)) * taper;
        widths[i] = static_cast<float>(minWidth + (width - minWidth) * d);
    }
    ApplyEndTaper(samples, widths, width, taper);
    return widths;
}

void BrushRasterizer::ApplyEndTaper(const QList<StrokePoint>& samples, QList<float>& widths, float width,
                                    float taperStrength)
{
    if (samples.size() < 2 || !(taperStrength > 0))
        return;
    double length = 0;
    for (qsizetype i = 1; i < samples.size(); ++i)
        length += SampleDistance(samples[i - 1], samples[i]);
    const double taperLength = std::min(0.45 * length, std::max(1.0f, width) * 3.0 * taperStrength);
    if (!(taperLength > 0))
        return;
    double fromEnd = 0;
    for (qsizetype i = samples.size() - 1; i >= 0; --i) {
        if (fromEnd >= taperLength)
            break;
        widths[i] = static_cast<float>(widths[i] * std::clamp(fromEnd / taperLength, 0.0, 1.0));
        if (i > 0)
            fromEnd += SampleDistance(samples[i - 1], samples[i]);
    }
}

QList<BrushRasterizer::PathPoint> BrushRasterizer::BuildSmoothedPath(const QList<StrokePoint>& samples,
                                                                     const QList<float>& widths, float width,
                                                                     float step)
{
    QList<PathPoint> path;
    if (samples.isEmpty())
        return path;
    path.append({samples[0].X, samples[0].Y, widths[0]});
    const qsizetype last = samples.size() - 1;
    for (qsizetype g = 0; g < last; ++g) {
        const qsizetype i0 = std::max<qsizetype>(0, g - 1);
        const qsizetype i3 = std::min(last, g + 2);
        const StrokePoint& p0 = samples[i0];
        const StrokePoint& p1 = samples[g];
        const StrokePoint& p2 = samples[g + 1];
        const StrokePoint& p3 = samples[i3];

        const double span = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
        int steps = std::max(1, static_cast<int>(std::ceil(span / std::max(0.5f, step))));
        const double turn = TurnDegrees(p2.X - p0.X, p2.Y - p0.Y, p3.X - p1.X, p3.Y - p1.Y);
        if (turn > CornerDegrees)
            steps = std::max(steps, std::min(MaxCornerSteps, static_cast<int>(std::ceil(turn / CornerDegrees))));

        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const float w = CatmullRom(widths[i0], widths[g], widths[g + 1], widths[i3], t);
            path.append({CatmullRom(p0.X, p1.X, p2.X, p3.X, t), CatmullRom(p0.Y, p1.Y, p2.Y, p3.Y, t),
                         std::clamp(w, 0.0f, width)});
        }
    }
    return path;
}

QList<BrushRasterizer::PathPoint> BrushRasterizer::BuildRenderSpine(const QList<PathPoint>& path, float minimumSpacing)
{
    QList<PathPoint> spine;
    if (path.isEmpty())
        return spine;
    spine.append(path[0]);
    qsizetype kept = 0;
    qsizetype i = 1;
    const qsizetype last = path.size() - 1;
    while (i < last) {
        const PathPoint& previous = path[i - 1];
        const PathPoint& current = path[i];
        if (i - 1 > kept) {
            // A corner among the skipped points stays in the spine.
            const PathPoint& anchor = path[kept];
            const double turn = TurnDegrees(previous.X - anchor.X, previous.Y - anchor.Y, current.X - previous.X,
                                            current.Y - previous.Y);
            if (turn > CornerDegrees) {
                spine.append(previous);
                kept = i - 1;
                continue;
            }
        }
        if (Length(path[kept], current) >= minimumSpacing) {
            spine.append(current);
            kept = i;
        }
        ++i;
    }
    if (last > 0)
        spine.append(path[last]);
    return spine;
}

double BrushRasterizer::TurnDegrees(double ax, double ay, double bx, double by)
{
    const double la = std::hypot(ax, ay);
    const double lb = std::hypot(bx, by);
    if (la < 1e-6 || lb < 1e-6)
        return 0;
    const double cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
    return std::acos(cosine) * 180.0 / std::numbers::pi;
}

void BrushRasterizer::PaintSegmentField(BrushCoverage& grid, const PathPoint& a, const PathPoint& b)
{
    const float ra = 0.5f * a.Width + 0.5f;
    const float rb = 0.5f * b.Width + 0.5f;
    if (ra <= 0 && rb <= 0)
        return;
    const float ax = a.X - static_cast<float>(grid.OriginX);
    const float ay = a.Y - static_cast<float>(grid.OriginY);
    const float bx = b.X - static_cast<float>(grid.OriginX);
    const float by = b.Y - static_cast<float>(grid.OriginY);

    const int left = std::max(0, static_cast<int>(std::floor(std::min(ax - ra, bx - rb))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(ay - ra, by - rb))));
    const int right = std::min(grid.Width - 1, static_cast<int>(std::ceil(std::max(ax + ra, bx + rb))));
    const int bottom = std::min(grid.Height - 1, static_cast<int>(std::ceil(std::max(ay + ra, by + rb))));

    const float dx = bx - ax;
    const float dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    const float halfA = 0.5f * a.Width;
    const float halfB = 0.5f * b.Width;
    auto* cells = reinterpret_cast<std::uint8_t*>(grid.Coverage.data());
    for (int i = top; i <= bottom; ++i) {
        const float cy = static_cast<float>(i) + 0.5f;
        std::uint8_t* row = cells + static_cast<qsizetype>(i) * grid.Width;
        for (int j = left; j <= right; ++j) {
            const float cx = static_cast<float>(j) + 0.5f;
            float s = 0;
            if (lengthSquared > 1e-6f)
                s = std::clamp(((cx - ax) * dx + (cy - ay) * dy) / lengthSquared, 0.0f, 1.0f);
            const float r = halfA + s * (halfB - halfA) + 0.5f;
            const float d = std::hypot(cx - (ax + s * dx), cy - (ay + s * dy));
            if (d < r) {
                const auto value = static_cast<std::uint8_t>(std::clamp(r - d, 0.0f, 1.0f) * 255);
                row[j] = std::max(row[j], value);
            }
        }
    }
}

void BrushRasterizer::PaintDashedSegment(BrushCoverage& grid, const PathPoint& a, const PathPoint& b,
                                         float segmentLength, float distanceBefore, float dash, float gap)
{
    const double period = static_cast<double>(dash) + gap;
    if (!(segmentLength > 0) || !(period > 0))
        return;
    const double end = static_cast<double>(distanceBefore) + segmentLength;
    double position = distanceBefore;
    while (position < end) {
        const double phase = std::fmod(position, period);
        if (phase >= dash) {
            position += period - phase;
            continue;
        }
        const double stop = std::min(position + (dash - phase), end);
        const auto along = [&](double at) { return static_cast<float>((at - distanceBefore) / segmentLength); };
        PaintSegmentField(grid, LerpPathPoint(a, b, along(position)), LerpPathPoint(a, b, along(stop)));
        if (stop >= end)
            break;
        position = stop + gap;
    }
}

BrushRasterizer::PathPoint BrushRasterizer::LerpPathPoint(const PathPoint& a, const PathPoint& b, float t)
{
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Width + (b.Width - a.Width) * t};
}

BrushRasterizer::Palette BrushRasterizer::BuildPalette(QRgb color, int opacity255)
{
    Palette palette;
    const int r = qRed(color);
    const int g = qGreen(color);
    const int b = qBlue(color);
    const int o = std::clamp(opacity255, 0, 255);
    for (int a = 0; a < 256; ++a) {
        palette.Colors[a] = qRgba((a * r + 127) / 255, (a * g + 127) / 255, (a * b + 127) / 255, a);
        palette.Alpha[a] = static_cast<std::uint8_t>((o * a + 127) / 255);
    }
    return palette;
}

} // namespace Ostrane::Core::Capture::Annotations
