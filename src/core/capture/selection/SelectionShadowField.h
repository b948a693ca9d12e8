#pragma once

#include "core/capture/selection/SelectionEffects.h"

#include <QtGlobal>

#include <vector>

namespace Ostrane::Core::Capture {

// The preview of the capture shadow as a distance field at half resolution:
// one field pixel covers 2 x 2 screen pixels and only the four bands along
// the edges are computed (the selection covers the rest). Lengths are screen
// pixels unless said otherwise. Pure; any thread.
class SelectionShadowField
{
public:
    // Beyond the stroke the shadow reaches this far, plus the overlap.
    static constexpr int PadBeyondStroke = 39;

    struct Layout
    {
        int BitmapWidth = 1; // field pixels
        int BitmapHeight = 1;
        int FilledWidth = 1; // the part the bands lie in
        int FilledHeight = 1;
        int BandWidth = 1; // N, field pixels
        int Pad = 0;       // screen pixels from the selection edge to the field's origin
        double Width = 0;  // the selection, screen pixels
        double Height = 0;
        double Radius = 0;
        int Stroke = 0;

        bool DrawsFourBands() const { return 2 * BandWidth < FilledWidth && 2 * BandWidth < FilledHeight; }
    };

    // The corner pixels of the field at whole-pixel offsets from a corner's
    // centre, which depend on the offsets, the radius and the stroke only:
    // kept across fills, a resized selection finds its four corners (and
    // every later size's) already worked out. Not thread-safe.
    class CornerMemo
    {
    public:
        // Offsets beyond this are worked out each time: the memo would
        // outgrow what it saves.
        static constexpr int MaxSide = 640;

        // The known alphas (-1 unknown) by dy * Side() + dx for the layout's
        // radius and stroke, emptied when they change; null when the
        // offsets reach beyond MaxSide.
        qint16* Prepare(const Layout& layout);
        int Side() const { return m_side; }

    private:
        double m_radius = -1;
        int m_stroke = -1;
        int m_side = 0;
        std::vector<qint16> m_alpha;
    };

    // For a selection of width x height with corner radius (already limited
    // to half the shorter side by the caller or here) and stroke width.
    static Layout LayoutFor(double width, double height, double radius, int stroke);

    // Writes every pixel of the four bands (premultiplied 0xAA000000 words;
    // zero where transparent) into pixels of the given row stride in words;
    // the rest is left as it is.
    static void FillBands(const Layout& layout, quint32* pixels, qsizetype stride);
    static void FillBands(const Layout& layout, quint32* pixels, qsizetype stride, CornerMemo& memo);
    // The whole field, transparent outside the bands.
    static void Fill(const Layout& layout, std::vector<quint32>& pixels);

    // The alpha of one field pixel (col, row), 0 where transparent.
    static quint8 AlphaAt(const Layout& layout, int col, int row);
};

} // namespace Ostrane::Core::Capture
