#pragma once

#include "core/capture/selection/CardGeometry.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <array>
#include <cstdint>

namespace Ostrane::Core::Capture {

// Gives a capture result its finish, baked into a larger straight-alpha
// Format_ARGB32 image with a transparent margin: continuous rounded corners
// (see SuperellipseCorners), a solid stroke ring and a soft black shadow
// band. The readers find a baked shell again in an image, e.g. one pinned
// from the clipboard. Stateless; any thread.
class SelectionEffects
{
public:
    static constexpr int RadiusLimit = 200;
    static constexpr int StrokeLimit = 20;
    static constexpr int ShadowMargin = 37;
    static constexpr int ShadowBandDepth = 38;
    static constexpr int ShadowLutSize = 145;
    static constexpr int ShadowEdgeAlpha = 44;
    // Alpha at or above this counts as opaque content.
    static constexpr int OpaqueAlpha = 250;
    // Alpha below this counts as the fading shadow edge.
    static constexpr int TransparentAlpha = 32;

    using ShadowAlphaLut = std::array<std::uint8_t, ShadowLutSize>;

    SelectionEffects() = delete;

    // The effect image, or a null image when there is no effect (radius <= 0,
    // no shadow, stroke <= 0) or the source is empty. The source stays as it
    // is. Throws std::bad_alloc when the larger image cannot be allocated.
    static QImage Create(const QImage& source, int cornerRadius, bool shadow, int strokeWidth, QRgb strokeColor);

    static float EffectiveRadius(int radius, int width, int height);
    // The radius and stroke that Create draws with for a width x height source.
    static CardGeometry CardGeometryOf(int radius, int stroke, int width, int height);

    // Entry i: shadow alpha i / 4 px outside the shape.
    static ShadowAlphaLut BuildShadowAlphaLut();
    static float ShadowBandCornerReachPx(float r, float strokeWidth);

    static bool HasBakedShadowBand(const QImage& bitmap);
    static float ProbeOuterRadiusPx(const QImage& bitmap);
    static int ProbeShellMarginPx(const QImage& bitmap);
    static QRect ContentRectOf(const QImage& bitmap, const CardGeometry& geometry);
    // A copy of shell whose opaque pixels inside rect take content's colours
    // (scaled to rect); null for a rectangle outside the shell.
    static QImage WrapContentIntoShell(const QImage& shell, const QImage& content, const QRect& rect);
};

} // namespace Ostrane::Core::Capture
