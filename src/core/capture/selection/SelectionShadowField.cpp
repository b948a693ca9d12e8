#include "core/capture/selection/SelectionShadowField.h"

#include "core/capture/selection/SuperellipseCorners.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::Core::Capture {

namespace {

const SelectionEffects::ShadowAlphaLut& Lut()
{
    static const SelectionEffects::ShadowAlphaLut lut = SelectionEffects::BuildShadowAlphaLut();
    return lut;
}

int CeilHalf(double value)
{
    return std::max(1, static_cast<int>(std::ceil(value / 2.0)));
}

// The distance of a field pixel's centre beyond the selection's outline,
// before the stroke is taken off; NaN where the pixel stays transparent
// whatever the stroke.
struct Sampler
{
    const SelectionShadowField::Layout& L;
    float t;
    float rp;
    float reachSquared;
    float insideSquared;

    SuperellipseCorners::ArcDistanceCache* arcs = nullptr;

    explicit Sampler(const SelectionShadowField::Layout& layout)
        : L(layout)
        , t(layout.Radius > 0.5 ? static_cast<float>(layout.Radius) : 0.0f)
        , rp(static_cast<float>(layout.Radius))
        , reachSquared(static_cast<float>((layout.Stroke + 36) * (layout.Stroke + 36) + 1))
        , insideSquared((rp - 1.0f) * (rp - 1.0f) - 1.0f)
    {}

    float X(int col) const { return static_cast<float>(2 * col - L.Pad + 1); }
    float Y(int row) const { return static_cast<float>(2 * row - L.Pad + 1); }
    float Dx(float x) const { return std::max({0.0f, t - x, x - (static_cast<float>(L.Width) - t)}); }
    float Dy(float y) const { return std::max({0.0f, t - y, y - (static_cast<float>(L.Height) - t)}); }

    // Corner distance for dx, dy > 0 at the field point (x, y).
    float CornerDistance(float dx, float dy, float x, float y) const
    {
        if (t <= 0.0f)
            return std::sqrt(dx * dx + dy * dy);
        const float ox = std::max(dx - rp, 0.0f), oy = std::max(dy - rp, 0.0f);
        if ((ox > 0.0f || oy > 0.0f) && ox * ox + oy * oy >= reachSquared)
            return std::numeric_limits<float>::quiet_NaN();
        if (ox == 0.0f && oy == 0.0f && dx * dx + dy * dy < insideSquared)
            return std::numeric_limits<float>::quiet_NaN();
        const QRectF rect(0, 0, L.Width, L.Height);
        return arcs ? SuperellipseCorners::DistanceToRoundedRect(QPointF(x, y), rect, rp, *arcs)
                    : SuperellipseCorners::DistanceToRoundedRect(QPointF(x, y), rect, rp);
    }

    static quint8 Alpha(float d, int stroke)
    {
        if (std::isnan(d))
            return 0;
        d -= static_cast<float>(stroke);
        if (d < -1.0f)
            return 0;
        const int index = std::clamp(static_cast<int>(4.0f * d), 0, SelectionEffects::ShadowLutSize - 1);
        return Lut()[static_cast<size_t>(index)];
    }
};

} // namespace

SelectionShadowField::Layout SelectionShadowField::LayoutFor(double width, double height, double radius, int stroke)
{
    Layout layout;
    layout.Width = width;
    layout.Height = height;
    layout.Stroke = stroke;
    layout.Radius = std::max(0.0, std::min(radius, std::min(width, height) / 2.0));
    layout.Pad = stroke + PadBeyondStroke;
    const int margin = std::max(stroke, 20) + PadBeyondStroke;
    layout.BitmapWidth = CeilHalf(width + 2.0 * margin);
    layout.BitmapHeight = CeilHalf(height + 2.0 * margin);
    layout.FilledWidth = CeilHalf(width + 2.0 * layout.Pad);
    layout.FilledHeight = CeilHalf(height + 2.0 * layout.Pad);
    const double reach =
        SelectionEffects::ShadowBandCornerReachPx(static_cast<float>(layout.Radius), static_cast<float>(stroke));
    layout.BandWidth = CeilHalf(reach + 41.0);
    return layout;
}

quint8 SelectionShadowField::AlphaAt(const Layout& layout, int col, int row)
{
    const Sampler s(layout);
    const float x = s.X(col), y = s.Y(row);
    const float dx = s.Dx(x), dy = s.Dy(y);
    const float d = (dx <= 0.0f || dy <= 0.0f) ? std::max(dx, dy) - s.t : s.CornerDistance(dx, dy, x, y);
    return Sampler::Alpha(d, layout.Stroke);
}

void SelectionShadowField::Fill(const Layout& layout, std::vector<quint32>& pixels)
{
    pixels.assign(static_cast<size_t>(layout.BitmapWidth) * static_cast<size_t>(layout.BitmapHeight), 0u);
    FillBands(layout, pixels.data(), layout.BitmapWidth);
}

void SelectionShadowField::FillBands(const Layout& layout, quint32* pixels, qsizetype stride)
{
    const int fw = layout.FilledWidth, fh = layout.FilledHeight, n = layout.BandWidth;
    Sampler s(layout);
    SuperellipseCorners::ArcDistanceCache arcs(s.rp);
    s.arcs = &arcs;
    // Inside the outline the distance is negative, so with a stroke wider
    // than a pixel the shadow starts beyond it.
    const bool insideIsClear = layout.Stroke > 1;

    // The corners are mirror images wherever the field's grid meets each
    // corner at the same offsets: across the diagonal always, and the right
    // (bottom) corners the left (top) ones when the size is an even whole
    // number of pixels. Each exact distance is then worked out once, keyed
    // by k = (t + pad - 1 - d) / 2 along each axis.
    const auto evenWhole = [](double v) { return v == std::floor(v) && std::fmod(v, 2.0) == 0.0; };
    const bool mirrorX = evenWhole(layout.Width), mirrorY = evenWhole(layout.Height);
    const float lattice = s.t + static_cast<float>(layout.Pad) - 1.0f;
    const int memoSide = static_cast<int>(std::ceil(lattice / 2.0f)) + 1;
    const bool useMemo = s.t > 0.0f && memoSide > 0 && lattice == std::floor(lattice);
    constexpr float Unset = -std::numeric_limits<float>::infinity();
    std::vector<float> memo;
    if (useMemo)
        memo.assign(static_cast<size_t>(memoSide) * static_cast<size_t>(memoSide), Unset);
    const float halfX = static_cast<float>(layout.Width) / 2.0f, halfY = static_cast<float>(layout.Height) / 2.0f;
    const float r5 = s.rp * s.rp * s.rp * s.rp * s.rp;

    const auto corner = [&](float dx, float dy, float x, float y, int kx, int ky, bool shared) {
        if (insideIsClear && s.t > 0.0f && dx <= s.rp && dy <= s.rp) {
            const float dx5 = dx * dx * dx * dx * dx, dy5 = dy * dy * dy * dy * dy;
            if (dx5 + dy5 < r5)
                return std::numeric_limits<float>::quiet_NaN();
        }
        if (!shared || kx < 0 || ky < 0 || kx >= memoSide || ky >= memoSide)
            return s.CornerDistance(dx, dy, x, y);
        const int a = std::min(kx, ky), b = std::max(kx, ky);
        float& slot = memo[static_cast<size_t>(a) * static_cast<size_t>(memoSide) + static_cast<size_t>(b)];
        if (slot == Unset)
            slot = s.CornerDistance(dx, dy, s.t - dx, s.t - dy);
        return slot;
    };

    const auto pixelAt = [&](int col, float y, float dy, bool rowShared, int ky) {
        const float x = s.X(col);
        const float dx = s.Dx(x);
        float d;
        if (dx <= 0.0f || dy <= 0.0f) {
            d = std::max(dx, dy) - s.t;
        } else {
            const bool shared = rowShared && (x < halfX || mirrorX);
            const int kx = shared ? static_cast<int>(std::lround((lattice - dx) / 2.0f)) : -1;
            d = corner(dx, dy, x, y, kx, ky, shared);
        }
        return static_cast<quint32>(Sampler::Alpha(d, layout.Stroke)) << 24;
    };
    // Beside a straight edge a pixel's value depends on its distance from
    // that edge only: a run of a row, or a whole row of a side band, repeats.
    const auto straightFrom = [&](float lo) { return static_cast<int>(std::ceil((lo + layout.Pad - 1) / 2.0f)); };
    const int straightLeft = straightFrom(s.t);
    const int straightRight =
        static_cast<int>(std::floor((static_cast<float>(layout.Width) - s.t + layout.Pad - 1) / 2.0f));
    const auto fillBand = [&](int x0, int x1, int y0, int y1) {
        const quint32* straightRow = nullptr;
        for (int row = y0; row < y1; ++row) {
            const float y = s.Y(row);
            const float dy = s.Dy(y);
            quint32* line = pixels + static_cast<qsizetype>(row) * stride;
            if (dy <= 0.0f && straightRow) {
                std::copy(straightRow + x0, straightRow + x1, line + x0);
                continue;
            }
            const bool rowShared = useMemo && (y < halfY || mirrorY);
            const int ky = rowShared ? static_cast<int>(std::lround((lattice - dy) / 2.0f)) : -1;
            const int runFrom = std::max(x0, straightLeft), runTo = std::min(x1, straightRight + 1);
            if (runFrom < runTo) {
                for (int col = x0; col < runFrom; ++col)
                    line[col] = pixelAt(col, y, dy, rowShared, ky);
                std::fill(line + runFrom, line + runTo, pixelAt(runFrom, y, dy, rowShared, ky));
                for (int col = runTo; col < x1; ++col)
                    line[col] = pixelAt(col, y, dy, rowShared, ky);
            } else {
                for (int col = x0; col < x1; ++col)
                    line[col] = pixelAt(col, y, dy, rowShared, ky);
            }
            if (dy <= 0.0f)
                straightRow = line;
        }
    };

    const int topEnd = std::min(fh, n), bottomStart = std::max(0, fh - n);
    fillBand(0, fw, 0, topEnd);
    fillBand(0, fw, bottomStart, fh);
    fillBand(0, std::min(fw, n), topEnd, bottomStart);
    fillBand(std::max(0, fw - n), fw, topEnd, bottomStart);
}

} // namespace Ostrane::Core::Capture
