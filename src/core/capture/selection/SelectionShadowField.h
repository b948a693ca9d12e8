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

    // For a selection of width x height with corner radius (already limited
    // to half the shorter side by the caller or here) and stroke width.
    static Layout LayoutFor(double width, double height, double radius, int stroke);

    // Writes every pixel of the four bands (premultiplied 0xAA000000 words;
    // zero where transparent) into pixels of the given row stride in words;
    // the rest is left as it is.
    static void FillBands(const Layout& layout, quint32* pixels, qsizetype stride);
    // The whole field, transparent outside the bands.
    static void Fill(const Layout& layout, std::vector<quint32>& pixels);

    // The alpha of one field pixel (col, row), 0 where transparent.
    static quint8 AlphaAt(const Layout& layout, int col, int row);

private:
    struct Corner;
};

} // namespace Ostrane::Core::Capture
