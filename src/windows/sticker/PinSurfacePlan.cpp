#include "windows/sticker/PinSurfacePlan.h"

#include "base/util/Numeric.h"
#include "controls/HaloTiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::Windows {

IRect IRect::Intersect(const IRect& o) const
{
    return {std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
}

IRect IRect::Union(const IRect& o) const
{
    if (Empty())
        return o;
    if (o.Empty())
        return *this;
    return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
}

PinLayout PinLayout::Shifted(int dx, int dy) const
{
    PinLayout moved = *this;
    moved.SurfaceL += dx;
    moved.SurfaceT += dy;
    moved.ImageRect = ImageRect.Shift(dx, dy);
    moved.ClipRect = ClipRect.Shift(dx, dy);
    if (HaloOn) {
        moved.HaloInner = HaloInner.Shift(dx, dy);
        moved.WindowRect = WindowRect.Shift(dx, dy);
    }
    if (CheckerOn)
        moved.CheckerRect = CheckerRect.Shift(dx, dy);
    if (TintOn)
        moved.TintRect = TintRect.Shift(dx, dy);
    if (HighlightOn)
        moved.HighlightRect = HighlightRect.Shift(dx, dy);
    return moved;
}

int PinSurfacePlan::Snap(double v)
{
    if (std::isnan(v))
        return 0;
    return Core::SaturatingTruncateToInt(std::floor(v + 0.5));
}

IRect PinSurfacePlan::SnapRect(double x, double y, double w, double h)
{
    IRect r;
    r.L = Snap(x);
    r.T = Snap(y);
    const int sw = Snap(w);
    const int sh = Snap(h);
    r.R = sw > 0 ? r.L + sw : r.L;
    r.B = sh > 0 ? r.T + sh : r.T;
    return r;
}

float PinSurfacePlan::Quarter(double v)
{
    return static_cast<float>(Core::RoundHalfEven(v * 4.0) / 4.0);
}

PinLayout PinSurfacePlan::BuildLayout(const PinFrame& f, int contentVersion)
{
    PinLayout p;
    p.ImageRect = SnapRect(f.ImageX, f.ImageY, f.ImageW, f.ImageH);
    p.ClipRect = {Snap(f.ClipL), Snap(f.ClipT), Snap(f.ClipR), Snap(f.ClipB)};
    IRect bounds = p.ImageRect.Intersect(p.ClipRect);
    if (bounds.Empty())
        bounds = {};
    p.Downscale = f.Downscale;

    if (f.HasHalo) {
        const IRect card = SnapRect(f.CardX, f.CardY, f.CardW, f.CardH);
        const int inset = Snap(f.HaloInset);
        IRect inner{card.L + inset, card.T + inset, card.R - inset, card.B - inset};
        const IRect& clip = p.ClipRect;
        const bool left = inner.L < clip.L - 1;
        const bool top = inner.T < clip.T - 1;
        const bool right = inner.R > clip.R + 1;
        const bool bottom = inner.B > clip.B + 1;
        if (left)
            inner.L = clip.L;
        if (top)
            inner.T = clip.T;
        if (right)
            inner.R = clip.R;
        if (bottom)
            inner.B = clip.B;
        p.CornerMask = ((left || top) ? 1 : 0) | ((top || right) ? 2 : 0) | ((left || bottom) ? 4 : 0) |
                       ((right || bottom) ? 8 : 0);
        p.HaloInner = inner;
        p.HaloOn = !inner.Empty();
        if (p.HaloOn) {
            const double half = std::min(inner.W(), inner.H()) * 0.5;
            p.HaloTileKey = {Quarter(std::min(std::max(f.HaloRadius, 0.0), half)), Quarter(f.HaloStroke),
                             static_cast<float>(f.HaloExtent), static_cast<float>(f.HaloSigma), f.HaloArgb};
            const int pad = Controls::HaloTiles::PadPx(p.HaloTileKey.Stroke, p.HaloTileKey.Extent);
            p.WindowRect = {Snap(f.WindowL), Snap(f.WindowT), Snap(f.WindowR), Snap(f.WindowB)};
            bounds = bounds.Union(inner.Inflate(pad).Intersect(p.WindowRect));
        }
    }

    p.CheckerOn = f.HasChecker;
    if (f.HasChecker)
        p.CheckerRect = SnapRect(f.CheckerX, f.CheckerY, f.CheckerW, f.CheckerH);
    p.CheckerBgArgb = f.CheckerBgArgb;
    p.CheckerTileArgb = f.CheckerTileArgb;
    p.CheckerCell = std::max(1, f.CheckerCell);
    p.TintOn = f.HasTint;
    if (f.HasTint)
        p.TintRect = SnapRect(f.TintX, f.TintY, f.TintW, f.TintH);
    p.TintArgb = f.TintArgb;
    p.HighlightOn = f.HasHighlight;
    if (f.HasHighlight && f.HighlightW > 0 && f.HighlightH > 0) {
        p.HighlightRect = SnapRect(f.HighlightX, f.HighlightY, f.HighlightW, f.HighlightH);
        p.HighlightRadius = static_cast<float>(f.HighlightRadius);
        p.HighlightStroke = static_cast<float>(f.HighlightStroke);
    }
    p.HighlightArgb = f.HighlightArgb;
    p.ConstantAlpha = f.ConstantAlpha;

    if (bounds.Empty())
        return {};
    p.SurfaceL = bounds.L;
    p.SurfaceT = bounds.T;
    p.SurfaceW = bounds.W();
    p.SurfaceH = bounds.H();
    p.ContentVersion = contentVersion;
    return p;
}

bool PinSurfacePlan::DibReusable(int allocatedW, int allocatedH, int w, int h)
{
    if (allocatedW <= 0 || allocatedH <= 0 || w > allocatedW || h > allocatedH)
        return false;
    const qint64 allocated = qint64(allocatedW) * allocatedH;
    return !(allocated > 4'000'000 && qint64(w) * h * 4 < allocated);
}

int PinSurfacePlan::DibGrowSide(int side)
{
    return std::max(side, Core::SaturatingTruncateToInt(side * 1.25));
}

int PinSurfacePlan::GetPinShadowEdges(const QRect& window, const QRect& screen)
{
    const qint64 L = window.x(), T = window.y(), R = L + window.width(), B = T + window.height();
    const qint64 X = screen.x(), Y = screen.y(), SR = X + screen.width(), SB = Y + screen.height();
    const bool rows = Y < B && T < SB;
    const bool columns = X < R && L < SR;
    int bits = 0;
    if (rows && X < L - 1 && L - 1 <= SR)
        bits |= 1;
    if (columns && Y < T - 1 && T - 1 <= SB)
        bits |= 2;
    if (rows && X <= R + 1 && R + 1 < SR)
        bits |= 4;
    if (columns && Y <= B + 1 && B + 1 < SB)
        bits |= 8;
    return bits;
}

} // namespace Ostrane::Windows
