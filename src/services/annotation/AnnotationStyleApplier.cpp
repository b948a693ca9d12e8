#include "services/annotation/AnnotationStyleApplier.h"

#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <cmath>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;

namespace {

using Part = AnnotationStylePart;

bool Differs(float a, float b)
{
    return !(std::abs(a - b) <= AnnotationStyleApplier::Tolerance);
}

std::shared_ptr<const ArrowShape> ApplyArrow(std::shared_ptr<const ArrowShape> arrow,
                                             const AnnotationGestureSettings& s, AnnotationStyleParts parts)
{
    if (parts.testFlag(Part::Color) && arrow->Color() != s.Color())
        arrow = arrow->WithColor(s.Color());
    if (parts.testFlag(Part::Thickness) && Differs(arrow->Thickness(), s.Thickness()))
        arrow = arrow->WithThickness(s.Thickness());
    if (parts.testFlag(Part::ArrowStyle) && arrow->Style() != s.ArrowStyle())
        arrow = arrow->WithStyle(s.ArrowStyle());
    return arrow;
}

std::shared_ptr<const RectangleShape> ApplyRect(std::shared_ptr<const RectangleShape> rect,
                                                const AnnotationGestureSettings& s, AnnotationStyleParts parts)
{
    if (parts.testFlag(Part::Color) && rect->Color() != s.Color())
        rect = rect->WithColor(s.Color());
    if (parts.testFlag(Part::Thickness) && Differs(rect->Thickness(), s.Thickness()))
        rect = rect->WithThickness(s.Thickness());
    if (parts.testFlag(Part::ShapeKind) && rect->ShapeKind() != s.ShapeKind())
        rect = rect->WithShapeKind(s.ShapeKind());
    if (parts.testFlag(Part::ShapeLineStyle) && rect->LineStyle() != s.ShapeLineStyle())
        rect = rect->WithLineStyle(s.ShapeLineStyle());
    if (parts.testFlag(Part::ShapeFill) && Differs(rect->FillOpacity(), s.ShapeFillOpacity()))
        rect = rect->WithFill(s.ShapeFillOpacity());
    return rect;
}

std::shared_ptr<const CounterShape> ApplyCounter(std::shared_ptr<const CounterShape> counter,
                                                 const AnnotationGestureSettings& s, AnnotationStyleParts parts)
{
    const CounterStyleSettings style = s.Counter().value_or(CounterStyleSettings{});
    if (parts.testFlag(Part::Color) && counter->FillColor() != s.Color())
        counter = counter->WithAnnotationColor(s.Color());
    if (parts.testFlag(Part::CounterStyle) && (counter->Glyph() != style.Glyph || counter->Fill() != style.Fill))
        counter = counter->WithStyle(style.Glyph, style.Fill);
    if (parts.testFlag(Part::CounterRadius) && Differs(counter->Radius(), s.CounterRadius()))
        counter = counter->WithRadius(s.CounterRadius());
    if (parts.testFlag(Part::CounterTailHead) && counter->TailHead() != style.TailHead)
        counter = counter->WithTailHead(style.TailHead);
    return counter;
}

std::shared_ptr<const StrokeShape> ApplyStroke(std::shared_ptr<const StrokeShape> stroke,
                                               const AnnotationGestureSettings& s, AnnotationStyleParts parts)
{
    if (parts.testFlag(Part::Color) && stroke->Color() != s.Color())
        stroke = stroke->WithColor(s.Color());
    return stroke;
}

std::shared_ptr<const BlurShape> ApplyBlur(std::shared_ptr<const BlurShape> blur, const AnnotationGestureSettings& s,
                                           AnnotationStyleParts parts)
{
    if (!parts.testFlag(Part::BlurSettings))
        return blur;
    if (blur->Mode() != s.BlurMode())
        blur = blur->WithMode(s.BlurMode());
    if (blur->UiLevel() != s.BlurLevel())
        blur = blur->WithUiLevel(s.BlurLevel());
    return blur;
}

std::shared_ptr<const SpotlightShape> ApplySpotlight(std::shared_ptr<const SpotlightShape> spotlight,
                                                     const AnnotationGestureSettings& s, AnnotationStyleParts parts)
{
    const auto restyle = [&](float darkness, SpotlightShapeKind kind, float borderWidth) {
        if (!Differs(spotlight->Darkness(), darkness) && !Differs(spotlight->StrokeThickness(), borderWidth) &&
            spotlight->ShapeKind() == kind && spotlight->StrokeColor() == s.Color())
            return spotlight;
        return spotlight->WithStyle(darkness, kind, s.Color(), borderWidth);
    };
    if (parts.testFlag(Part::SpotlightSettings))
        return restyle(s.Darkness(), s.SpotlightKind(), s.SpotlightThickness());
    if (parts.testFlag(Part::Color))
        return restyle(spotlight->Darkness(), spotlight->ShapeKind(), spotlight->StrokeThickness());
    return spotlight;
}

// Runs one branch on the shape as its own class; null when it came back as
// the very same instance.
template<typename Shape, typename Branch>
AnnotationShapePtr Restyled(const AnnotationShapePtr& shape, Branch branch, const AnnotationGestureSettings& settings,
                            AnnotationStyleParts parts)
{
    const auto typed = std::static_pointer_cast<const Shape>(shape);
    const std::shared_ptr<const Shape> result = branch(typed, settings, parts);
    if (result == typed)
        return nullptr;
    return result;
}

} // namespace

AnnotationShapePtr AnnotationStyleApplier::Apply(const AnnotationShapePtr& shape,
                                                 const AnnotationGestureSettings& settings, AnnotationStyleParts parts)
{
    if (!shape)
        return nullptr;
    switch (shape->Kind()) {
    case AnnotationShapeKind::Arrow:
        return Restyled<ArrowShape>(shape, ApplyArrow, settings, parts);
    case AnnotationShapeKind::Rectangle:
        return Restyled<RectangleShape>(shape, ApplyRect, settings, parts);
    case AnnotationShapeKind::Counter:
        return Restyled<CounterShape>(shape, ApplyCounter, settings, parts);
    case AnnotationShapeKind::Stroke:
        return Restyled<StrokeShape>(shape, ApplyStroke, settings, parts);
    case AnnotationShapeKind::Blur:
        return Restyled<BlurShape>(shape, ApplyBlur, settings, parts);
    case AnnotationShapeKind::Spotlight:
        return Restyled<SpotlightShape>(shape, ApplySpotlight, settings, parts);
    default:
        return nullptr;
    }
}

} // namespace Ostrane::Services
