#include "services/capture/CaptureAnnotationEvents.h"

#include "core/capture/annotations/CounterShape.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAutoMosaicController.h"
#include "services/capture/CaptureGuidelines.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOverlay.h"

#include <type_traits>

namespace Ostrane::Services::CaptureAnnotationEvents {

namespace {

using Tool = CaptureAnnotationTool;
using Lookup = std::function<CaptureInteractionState*()>;

// A handler that runs on the tools only while a capture has them.
template<typename... Args>
std::function<void(Args...)>
OnTools(const Lookup& lookup, std::type_identity_t<std::function<void(CaptureAnnotationController&, Args...)>> act)
{
    return [lookup, act](Args... args) {
        CaptureInteractionState* state = lookup();
        if (state && state->Annotations())
            act(*state->Annotations(), args...);
    };
}

std::function<void()> Switch(const Lookup& lookup, Tool tool)
{
    return OnTools<>(lookup, [tool](CaptureAnnotationController& tools) { tools.SetAnnotationTool(tool); });
}

std::function<void()> Restyle(const Lookup& lookup, AnnotationStylePart part)
{
    return OnTools<>(lookup, [part](CaptureAnnotationController& tools) { tools.ApplyStyleToSelection(part); });
}

} // namespace

void Wire(CaptureOverlayEvents& events, std::function<CaptureInteractionState*()> interaction)
{
    const Lookup lookup = std::move(interaction);
    events.BrushRequested = Switch(lookup, Tool::Brush);
    events.ArrowRequested = Switch(lookup, Tool::Arrow);
    events.RectangleRequested = Switch(lookup, Tool::Rectangle);
    events.TextRequested = Switch(lookup, Tool::Text);
    events.MosaicRequested = Switch(lookup, Tool::Mosaic);
    events.SpotlightRequested = Switch(lookup, Tool::Spotlight);
    events.CounterRequested = Switch(lookup, Tool::Counter);
    events.EraserRequested = Switch(lookup, Tool::Eraser);

    events.ManualMosaicRequested = [lookup] {
        if (CaptureInteractionState* state = lookup(); state && state->AutoMosaic())
            state->AutoMosaic()->ClearCandidates();
    };
    events.AutoMosaicRequested = [lookup] {
        if (CaptureInteractionState* state = lookup(); state && state->AutoMosaic())
            (void)state->AutoMosaic()->RunAutoMosaicRecognition();
    };
    events.BlurSettingsChanged =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ApplyBlurSettingsToSelection(); });
    events.SpotlightSettingsChanged =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ApplySpotlightStyleToSelection(); });
    events.AnnotationColorChanged = Restyle(lookup, AnnotationStylePart::Color);
    // Both the pointer's footprint and a selected shape follow the thickness.
    events.AnnotationThicknessChanged = [lookup, restyle = Restyle(lookup, AnnotationStylePart::Thickness)] {
        if (CaptureInteractionState* state = lookup())
            state->Guidelines().UpdateBrushPointerFootprint();
        restyle();
    };
    events.EraserSizeChanged = [lookup] {
        if (CaptureInteractionState* state = lookup())
            state->Guidelines().UpdateBrushPointerFootprint();
    };
    events.ShapeKindChanged = Restyle(lookup, AnnotationStylePart::ShapeKind);
    events.ShapeLineStyleChanged = Restyle(lookup, AnnotationStylePart::ShapeLineStyle);
    events.ShapeFillChanged = Restyle(lookup, AnnotationStylePart::ShapeFill);
    events.ArrowStyleChanged = Restyle(lookup, AnnotationStylePart::ArrowStyle);
    events.CounterStyleChanged = Restyle(lookup, AnnotationStylePart::CounterStyle);
    events.CounterRadiusChanged = Restyle(lookup, AnnotationStylePart::CounterRadius);
    events.CounterTailHeadChanged = Restyle(lookup, AnnotationStylePart::CounterTailHead);
    events.ShapeRadiusChanged =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ApplyShapeRadiusToSelection(); });
    events.CounterSerialChanged = OnTools<int>(lookup, [](CaptureAnnotationController& tools, int kind) {
        tools.ApplyCounterSerialKindToAll(static_cast<Core::Capture::Annotations::CounterSerialKind>(kind));
    });
    events.CounterNumberStepRequested = OnTools<int>(
        lookup, [](CaptureAnnotationController& tools, int step) { tools.StepSelectedCounterNumber(step); });
    events.CounterNoteRequested = OnTools<QString>(
        lookup, [](CaptureAnnotationController& tools, QString text) { tools.SetSelectedCounterNote(text); });
    events.CounterCapsuleCornerRequested = OnTools<int>(
        lookup, [](CaptureAnnotationController& tools, int value) { tools.SetSelectedCounterCapsuleCorner(value); });
    events.CounterTailToggleRequested =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ToggleSelectedCounterTail(); });
    events.CounterDeleteRequested =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.DeleteSelectedShape(); });
    events.UndoRequested = OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.Undo().UndoLatest(); });
    events.RedoRequested = OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.Undo().RedoLatest(); });
    events.ClearCurrentToolRequested =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ClearCurrentToolAnnotations(); });
    events.ClearAllAnnotationsRequested =
        OnTools<>(lookup, [](CaptureAnnotationController& tools) { tools.ClearAllAnnotations(); });
    events.EraserModeChanged = [lookup] {
        CaptureInteractionState* state = lookup();
        if (!state)
            return;
        state->Guidelines().UpdateBrushPointerFootprint();
        CaptureAnnotationController* tools = state->Annotations();
        if (tools && tools->ActiveTool == Tool::Eraser)
            tools->Window().SetOverlayCursor(tools->Options().EraserMode == 1 ? Qt::BlankCursor : Qt::CrossCursor);
    };
}

} // namespace Ostrane::Services::CaptureAnnotationEvents
