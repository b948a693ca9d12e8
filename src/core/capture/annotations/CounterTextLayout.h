#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

class CounterShape;

// Where a counter's label and note sit on a view: the label's line box
// centred on the glyph, the note to its right on the label's baseline. Sizes
// are fractional; the text is measured, not estimated.
struct CounterTextLayout
{
    static constexpr double MinFontSize = 6.0;
    static constexpr double NoteGap = 9.0;

    struct Line
    {
        QString Text;
        double PixelSize = 0;
        QPointF BaselineOrigin;
        double Advance = 0;
        double Ascent = 0;     // above the baseline
        double LineHeight = 0; // the whole line box

        // The inked area at most, grown by half the halo pen.
        QRectF Area(double halo) const;
    };

    QString Family;
    bool Bold = false;
    Line Label;
    std::optional<Line> Note;

    // glyph is the glyph rectangle on the view, scale the view units per
    // image pixel.
    static CounterTextLayout Of(const CounterShape& counter, const QRectF& glyph, double scale);
    // Width of the white halo of outlined text.
    static double HaloWidth(double pixelSize);
};

} // namespace Ostrane::Core::Capture::Annotations
