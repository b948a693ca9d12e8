#include "core/capture/selection/SelectionShadowField.h"

#include "core/capture/selection/SuperellipseCorners.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

    // A rounded corner's pixel (dx, dy > 0) beyond the shadow's reach or well
    // inside the corner.
    bool Settled(float dx, float dy) const
    {
        const float ox = std::max(dx - rp, 0.0f), oy = std::max(dy - rp, 0.0f);
        if ((ox > 0.0f || oy > 0.0f) && ox * ox + oy * oy >= reachSquared)
            return true;
        return ox == 0.0f && oy == 0.0f && dx * dx + dy * dy < insideSquared;
    }

    // Corner distance for dx, dy > 0 at the field point (x, y).
    float CornerDistance(float dx, float dy, float x, float y,
                         SuperellipseCorners::ArcDistanceCache* arcs = nullptr) const
    {
        if (t <= 0.0f)
            return std::sqrt(dx * dx + dy * dy);
        if (Settled(dx, dy))
            return std::numeric_limits<float>::quiet_NaN();
        const QRectF rect(0, 0, L.Width, L.Height);
        return arcs ? SuperellipseCorners::DistanceToRoundedRect(QPointF(x, y), rect, rp, *arcs)
                    : SuperellipseCorners::DistanceToRoundedRect(QPointF(x, y), rect, rp);
    }

    // The same from the offsets alone, which is what the rounded rectangle's
    // distance comes to at every corner (the point lies (dx, dy) out from
    // the corner arc's centre); only where that rectangle counts as rounded.
    bool OffsetsSuffice() const { return t <= 0.0f || rp > SuperellipseCorners::MinRoundRadius; }
    float CornerDistance(float dx, float dy, SuperellipseCorners::ArcDistanceCache& arcs) const
    {
        if (t <= 0.0f)
            return std::sqrt(dx * dx + dy * dy);
        if (Settled(dx, dy))
            return std::numeric_limits<float>::quiet_NaN();
        return arcs.Distance(dx, dy);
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

qint16* SelectionShadowField::CornerMemo::Prepare(const Layout& layout)
{
    // Corner offsets run from 1 to the radius plus the pad, and a pixel
    // further on the far sides.
    const int side = static_cast<int>(std::ceil(layout.Radius)) + layout.Pad + 2;
    if (side > MaxSide)
        return nullptr;
    if (layout.Radius != m_radius || layout.Stroke != m_stroke) {
        m_radius = layout.Radius;
        m_stroke = layout.Stroke;
        m_side = side;
        m_alpha.assign(static_cast<size_t>(side) * static_cast<size_t>(side), qint16(-1));
    }
    return m_alpha.data();
}

void SelectionShadowField::FillBands(const Layout& layout, quint32* pixels, qsizetype stride)
{
    CornerMemo memo;
    FillBands(layout, pixels, stride, memo);
}

void SelectionShadowField::FillBands(const Layout& layout, quint32* pixels, qsizetype stride, CornerMemo& memo)
{
    const int fw = layout.FilledWidth, fh = layout.FilledHeight, n = layout.BandWidth;
    const Sampler s(layout);
    // Only a corner pixel not yet known searches the arc.
    std::optional<SuperellipseCorners::ArcDistanceCache> arcCache;
    const auto arcs = [&]() -> SuperellipseCorners::ArcDistanceCache& {
        if (!arcCache)
            arcCache.emplace(s.rp);
        return *arcCache;
    };
    // Inside the outline the distance is negative, so with a stroke wider
    // than a pixel the shadow starts beyond it.
    const bool insideIsClear = layout.Stroke > 1;
    const float r5 = s.rp * s.rp * s.rp * s.rp * s.rp;
    const SelectionEffects::ShadowAlphaLut& lut = Lut();
    const float stroke = static_cast<float>(layout.Stroke);

    const auto word = [&lut, stroke](float d) -> quint32 {
        if (std::isnan(d))
            return 0;
        d -= stroke;
        if (d < -1.0f)
            return 0;
        const int index = std::clamp(static_cast<int>(4.0f * d), 0, SelectionEffects::ShadowLutSize - 1);
        return static_cast<quint32>(lut[static_cast<size_t>(index)]) << 24;
    };
    const auto clearInside = [&](float dx, float dy) {
        if (!insideIsClear || s.t <= 0.0f || dx > s.rp || dy > s.rp)
            return false;
        const float dx5 = dx * dx * dx * dx * dx, dy5 = dy * dy * dy * dy * dy;
        return dx5 + dy5 < r5;
    };

    // Corner pixels at whole offsets are known by their offsets, kept at
    // both (dx, dy) and (dy, dx): the corner is symmetric across its
    // diagonal, so the pair is worked out once (smaller offset first), and
    // then serves every corner and every later size.
    qint16* const known = s.OffsetsSuffice() ? memo.Prepare(layout) : nullptr;
    const int side = memo.Side();
    const auto learn = [&](int kx, int ky) -> qint16 {
        const int lo = std::min(kx, ky), hi = std::max(kx, ky);
        const auto a = static_cast<float>(lo), b = static_cast<float>(hi);
        const auto alpha = static_cast<qint16>(clearInside(a, b) ? 0 : word(s.CornerDistance(a, b, arcs())) >> 24);
        known[static_cast<qsizetype>(lo) * side + hi] = alpha;
        known[static_cast<qsizetype>(hi) * side + lo] = alpha;
        return alpha;
    };
    // knownRow: the memo's row for dy when dy is a whole number below its
    // side, else null.
    const auto pixelAt = [&](int col, float y, float dy, const qint16* knownRow) -> quint32 {
        const float x = s.X(col);
        const float dx = s.Dx(x);
        if (dx <= 0.0f || dy <= 0.0f)
            return word(std::max(dx, dy) - s.t);
        if (knownRow) {
            const int kx = static_cast<int>(dx);
            if (kx < side && static_cast<float>(kx) == dx) {
                const qint16 alpha = knownRow[kx];
                return static_cast<quint32>(alpha >= 0 ? alpha : learn(kx, static_cast<int>(dy))) << 24;
            }
        }
        if (clearInside(dx, dy))
            return 0;
        return word(s.CornerDistance(dx, dy, x, y, &arcs()));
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
            const int ky = static_cast<int>(dy);
            const qint16* const knownRow = known && dy > 0.0f && ky < side && static_cast<float>(ky) == dy
                                               ? known + static_cast<qsizetype>(ky) * side
                                               : nullptr;
            const int runFrom = std::max(x0, straightLeft), runTo = std::min(x1, straightRight + 1);
            if (runFrom < runTo) {
                for (int col = x0; col < runFrom; ++col)
                    line[col] = pixelAt(col, y, dy, knownRow);
                std::fill(line + runFrom, line + runTo, pixelAt(runFrom, y, dy, knownRow));
                for (int col = runTo; col < x1; ++col)
                    line[col] = pixelAt(col, y, dy, knownRow);
            } else {
                for (int col = x0; col < x1; ++col)
                    line[col] = pixelAt(col, y, dy, knownRow);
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
