#include "controls/annotations/CounterPainter.h"

#include "controls/annotations/AnnotationLayer.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowHeadGeometry.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterTextLayout.h"
#include "core/capture/annotations/TextOutline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;

namespace {

constexpr QRgb White = 0xFFFFFFFF;

QPainterPath RoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QRectF CounterPainter::ToDip(const FloatRect& rect, const MapPoint& map)
{
    return QRectF(map(FloatPoint(rect.X, rect.Y)), map(FloatPoint(rect.X + rect.Width, rect.Y + rect.Height)))
        .normalized();
}

void CounterPainter::Paint(QPainter& context, const CounterShape& counter, double scale, const MapPoint& map)
{
    const QRectF glyph = ToDip(AnnotationRenderOptions::GetCounterGlyphRect(counter), map);
    if (!(glyph.width() > 0) || !(glyph.height() > 0))
        return;
    DrawTail(context, counter, scale, map);

    const double radius = std::clamp(AnnotationRenderOptions::GetCounterGlyphCornerRadius(counter) * scale, 0.0,
                                     std::min(glyph.width(), glyph.height()) / 2);
    const double outlineWidth = std::max(1.0, counter.OutlineThickness() * scale);
    QPen outline(QColor::fromRgba(White), outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    const QColor fill = QColor::fromRgba(counter.FillColor());
    switch (counter.Fill()) {
    case CounterFillMode::Solid: {
        const QPainterPath path = RoundedRect(glyph, radius);
        context.fillPath(path, fill);
        context.strokePath(path, outline);
        break;
    }
    case CounterFillMode::Outline:
        outline.setColor(fill);
        context.strokePath(RoundedRect(glyph, radius), outline);
        break;
    case CounterFillMode::None:
        break;
    }

    const CounterTextLayout layout = CounterTextLayout::Of(counter, glyph, scale);
    DrawText(context, layout.Label.Text, layout.Family, layout.Bold, counter.TextColor(), layout.Label.BaselineOrigin,
             layout.Label.PixelSize, counter.Fill() != CounterFillMode::Solid);
    if (layout.Note) {
        DrawText(context, layout.Note->Text, layout.Family, layout.Bold, counter.FillColor(),
                 layout.Note->BaselineOrigin, layout.Note->PixelSize, true);
    }
}

void CounterPainter::DrawText(QPainter& context, const QString& text, const QString& family, bool bold, QRgb color,
                              QPointF baselineOrigin, double fontSize, bool outlined)
{
    if (text.isEmpty() || !(fontSize > 0))
        return;
    const QPainterPath path = TextOutline::Build(text, family, bold, fontSize, baselineOrigin);
    if (outlined && !path.isEmpty()) {
        QPen halo(QColor::fromRgba(White), CounterTextLayout::HaloWidth(fontSize), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin);
        halo.setMiterLimit(10);
        context.strokePath(path, halo);
    }
    context.fillPath(path, QColor::fromRgba(color));
}

void CounterPainter::DrawTail(QPainter& context, const CounterShape& counter, double scale, const MapPoint& map)
{
    QList<FloatPoint> points = AnnotationRenderOptions::GetCounterTailPoints(counter);
    if (points.size() < 2)
        return;
    for (FloatPoint& p : points) {
        const QPointF mapped = map(p);
        p = FloatPoint(static_cast<float>(mapped.x()), static_cast<float>(mapped.y()));
    }
    const auto width =
        static_cast<float>(std::max(1.0, AnnotationRenderOptions::GetCounterTailWidth(counter.Radius()) * scale));
    const QColor color = QColor::fromRgba(counter.FillColor());
    for (const ArrowPart& part :
         ArrowHeadGeometry::Build(points, width, static_cast<float>(scale), counter.TailHead(), false))
        AnnotationLayer::DrawArrowPart(context, color, part);
}

} // namespace Ostrane::Controls
