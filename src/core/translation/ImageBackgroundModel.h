#pragma once

#include "core/translation/BackgroundProfile.h"
#include "core/translation/BorderSample.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace Ostrane::Core {

// Judges the background behind one recognised text line of a picture and
// paints the old glyphs out of it, so that a translation can be typeset in
// their place. Works on the caller's pixel array: ARGB values (alpha in the
// top byte), row-major, stride = width, at least width x height entries. A
// pixel counts as opaque only with alpha 255; no other pixel is ever read as
// background, marked or written.
class ImageBackgroundModel
{
public:
    ImageBackgroundModel() = delete;

    // What a backing panel behind a line should look like.
    struct PanelColorChoice
    {
        // The colour difference between the text and the panel.
        int Contrast = 0;
        quint32 Background = 0;
        quint32 Text = 0;
    };

    // The background of the line in textRect (picture pixels), optionally
    // narrowed to its quadrilateral (four corners) and its character cells
    // (the x coordinates of the character boundaries).
    static BackgroundProfile Analyze(std::span<const quint32> pixels, int width, int height, const QRectF& textRect,
                                     const std::optional<QList<QPointF>>& points = std::nullopt,
                                     const std::optional<QList<float>>& charEdges = std::nullopt);

    // Repaints every opaque pixel under the profile's mask from the clean
    // background around it. All or nothing: on false the array is unchanged.
    static bool Repair(std::span<quint32> pixels, int width, int height, const BackgroundProfile& profile);

    // Whether blank background around the line may be used for longer text.
    static bool CanBorrowBlank(const BackgroundProfile& profile);

    // Whether the one-pixel segment [from, to) of column (vertical) or row
    // `line` is background: opaque and within 4 levels of the profile's
    // reference colour. An empty segment is blank.
    static bool IsBlankStrip(std::span<const quint32> pixels, int width, int height, const BackgroundProfile& profile,
                             bool vertical, int line, int from, int to);

    // The panel colour at (x, y) and a readable text colour on it: the old
    // text colour when it stands out enough, else white or black.
    static PanelColorChoice PanelColors(const BackgroundProfile& profile, float x, float y);

private:
    using Histogram = std::array<int, 256>;

    struct Picture
    {
        std::span<const quint32> Pixels;
        int Width = 0;
        int Height = 0;

        quint32 At(int x, int y) const { return Pixels[static_cast<qsizetype>(y) * Width + x]; }
        bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    };

    // The part of the block where old glyphs may lie.
    struct GlyphArea
    {
        float X = 0;
        float Y = 0;
        float Width = 0;
        float Height = 0;
        const QList<QPointF>* Corners = nullptr;
        const QList<float>* Edges = nullptr;
    };

    struct MaskResult
    {
        std::vector<quint8> Mask;
        int InkCount = 0;
        quint32 TextColor = 0;
    };

    struct Periodicity
    {
        int Strength = 0;
        int Period = 0;
        int Amplitude = 0;
    };

    struct PlaneFit
    {
        std::optional<std::array<double, 9>> Plane;
        int Residual = 255;
        int ResidualP95 = 255;
        int Slope = 0;
    };

    static std::vector<BorderSample> CollectBorder(const Picture& picture, const QRect& block);
    static quint32 MedianColor(std::span<const BorderSample> samples);
    static quint32 MedianOfChannels(const std::array<Histogram, 3>& channels, int count);
    static int PercentileAt(std::span<const int> histogram, int offset, int count, int p);
    static int Difference(quint32 a, quint32 b);
    static double Luma(quint32 color);
    static int Channel(quint32 color, int index);
    static MaskResult BuildMask(const Picture& picture, const QRect& block, const GlyphArea& area, quint32 reference,
                                int flatness);
    static int Scan(const Picture& picture, const QRect& block, const GlyphArea& area, quint32 reference, int threshold,
                    std::vector<quint8>& marks, std::vector<quint8>& mask);
    static bool InsideGlyph(const GlyphArea& area, int x, int y);
    static bool InQuad(double px, double py, const QList<QPointF>& points);
    static quint32 StrokeColor(const Picture& picture, const QRect& block, std::span<const quint8> mask,
                               quint32 reference);
    static Periodicity DetectPeriodicity(const Picture& picture, const QRect& block, std::span<const quint8> mask);
    static Periodicity StrongestPeak(std::span<const double> profile);
    static PlaneFit FitPlane(std::span<const BorderSample> samples, quint32 background, int inkThreshold,
                             const QRect& block);
    static std::optional<std::array<double, 3>> Solve3x3(const std::array<std::array<double, 4>, 3>& augmented);
    static quint32 ReferenceColor(const BackgroundProfile& profile, int x, int y);
    static int AllowedDrift(const BackgroundProfile& profile);
    static int Nearest(const Picture& picture, const BackgroundProfile& profile, int x, int y, bool vertical,
                       int direction);
    static std::optional<quint32> Interpolate(const Picture& picture, const BackgroundProfile& profile, int x, int y,
                                              bool vertical);
    static quint32 Blend(quint32 low, quint32 high, int a, int b);
    static BackgroundProfile Untrusted(const QRect& block);
    static bool HoldsPicture(std::span<const quint32> pixels, int width, int height);
};

} // namespace Ostrane::Core
