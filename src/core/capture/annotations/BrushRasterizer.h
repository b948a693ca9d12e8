#pragma once

#include "core/capture/annotations/BrushCoverage.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/capture/annotations/StrokePoint.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>
#include <utility>

namespace Ostrane::Core::Capture::Annotations {

class StrokeShape;

// Turns a brush stroke into ink: widths that narrow with speed and taper at
// the end, a Catmull-Rom centre line, and an anti-aliased coverage grid that
// is coloured only when drawn. The bake and the screen share it, so both show
// the same ink. Pure computation, any thread.
class BrushRasterizer
{
public:
    // A point of the smoothed centre line with the ink width there.
    struct PathPoint
    {
        float X = 0;
        float Y = 0;
        float Width = 0;
    };

    // Premultiplied colour by coverage, and coverage by opacity.
    struct Palette
    {
        std::array<QRgb, 256> Colors{};
        std::array<std::uint8_t, 256> Alpha{};
    };

    BrushRasterizer() = delete;

    static BrushCoverage Build(const StrokeShape& stroke);
    // Profile opacity times colour alpha, 0 ... 1.
    static float GetInkOpacity(const StrokeShape& stroke);
    // The coloured grid as a premultiplied image; null for an empty grid or
    // an opacity that rounds to 0.
    static QImage BakeBitmap(const BrushCoverage& coverage, QRgb color, float opacity);
    // With the coverage Key, identifies a coloured stroke image.
    static std::pair<float, QRgb> BakeKey(QRgb color, float opacity);
    static std::uint64_t ComputeKey(const StrokeShape& stroke);
    // How far from the centre line ink of this width can reach.
    static float GetSupportRadiusPx(float width);

    static QList<float> ComputeWidths(const QList<StrokePoint>& samples, float width, const BrushProfile& profile);
    static void ApplyEndTaper(const QList<StrokePoint>& samples, QList<float>& widths, float width,
                              float taperStrength);
    static QList<PathPoint> BuildSmoothedPath(const QList<StrokePoint>& samples, const QList<float>& widths,
                                              float width, float step);
    static QList<PathPoint> BuildRenderSpine(const QList<PathPoint>& path, float minimumSpacing);
    static double TurnDegrees(double ax, double ay, double bx, double by);
    static void PaintSegmentField(BrushCoverage& grid, const PathPoint& a, const PathPoint& b);
    static void PaintDashedSegment(BrushCoverage& grid, const PathPoint& a, const PathPoint& b, float segmentLength,
                                   float distanceBefore, float dash, float gap);
    static PathPoint LerpPathPoint(const PathPoint& a, const PathPoint& b, float t);
    static Palette BuildPalette(QRgb color, int opacity255);
};

} // namespace Ostrane::Core::Capture::Annotations
