#include "core/capture/annotations/CounterTextLayout.h"

#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/TextOutline.h"

#include <algorithm>

namespace Ostrane::Core::Capture::Annotations {

QRectF CounterTextLayout::Line::Area(double halo) const
{
    // Glyphs may overhang their advance and line box a little.
    const double overhang = 0.15 * PixelSize + halo / 2;
    return QRectF(BaselineOrigin.x(), BaselineOrigin.y() - Ascent, Advance, LineHeight)
        .adjusted(-overhang, -overhang, overhang, overhang);
}

CounterTextLayout CounterTextLayout::Of(const CounterShape& counter, const QRectF& glyph, double scale)
{
    CounterTextLayout layout;
    layout.Family = AnnotationRenderOptions::GetCounterFontFamilyName(counter.FontKind());
    layout.Bold = counter.IsBold();
    const TextOutline::Metrics metrics = TextOutline::MetricsOf(layout.Family, layout.Bold);

    Line& label = layout.Label;
    label.Text = counter.Label();
    label.PixelSize = std::max(MinFontSize, AnnotationRenderOptions::GetCounterNumberFontSize(counter) * scale);
    label.Advance = TextOutline::Advance(label.Text, layout.Family, layout.Bold, label.PixelSize);
    label.Ascent = label.PixelSize * metrics.AscentRatio;
    label.LineHeight = label.PixelSize * metrics.LineSpacingRatio;
    const QPointF centre = glyph.center();
    label.BaselineOrigin = QPointF(centre.x() - label.Advance / 2, centre.y() - label.LineHeight / 2 + label.Ascent);

    if (!counter.Note().isEmpty()) {
        Line note;
        note.Text = counter.Note();
        note.PixelSize = std::max(MinFontSize, AnnotationRenderOptions::GetCounterNoteFontSize(counter) * scale);
        note.Advance = TextOutline::Advance(note.Text, layout.Family, layout.Bold, note.PixelSize);
        note.Ascent = note.PixelSize * metrics.AscentRatio;
        note.LineHeight = note.PixelSize * metrics.LineSpacingRatio;
        note.BaselineOrigin = QPointF(glyph.right() + NoteGap * scale, label.BaselineOrigin.y());
        layout.Note = note;
    }
    return layout;
}

double CounterTextLayout::HaloWidth(double pixelSize)
{
    return std::max(1.0, 0.16 * pixelSize);
}

} // namespace Ostrane::Core::Capture::Annotations
