#include "windows/capture/CaptureWindowAnnotationSurface.h"

#include "controls/Slider.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "windows/capture/CaptureOverlayLayout.h"
#include "windows/capture/CaptureToolOptions.h"

namespace Ostrane::Windows {
namespace {

// A slider moved by delta as the user would move it: its change event runs.
void Step(Controls::Slider* slider, int delta)
{
    if (slider && delta != 0)
        slider->SetValue(CaptureToolOptions::ClampSliderValue(*slider, slider->Value() + delta));
}

double TicksToMs(qint64 ticks)
{
    return static_cast<double>(ticks) * 1000.0 / Controls::AnnotationLayer::ProbeTicksPerSecond;
}

} // namespace

CaptureWindowAnnotationSurface::CaptureWindowAnnotationSurface(Controls::AnnotationLayer& layer,
                                                               CaptureOverlayElements& elements,
                                                               CaptureToolOptions& options)
    : m_layer(layer)
    , m_e(elements)
    , m_options(options)
{}

CaptureWindowAnnotationSurface::~CaptureWindowAnnotationSurface()
{
    if (m_document)
        m_document->RemoveChanged(m_subscription);
}

void CaptureWindowAnnotationSurface::SetDocument(Core::Capture::Annotations::AnnotationDocument* document)
{
    if (document == m_document)
        return;
    if (m_document)
        m_document->RemoveChanged(m_subscription);
    m_document = document;
    m_subscription = 0;
    m_layer.SetDocument(document);
    if (!document)
        return;
    // Shapes can arrive without a preview first (undo, redo, automatic mosaic).
    m_subscription = document->AddChanged([this] {
        if (!m_document->Shapes().isEmpty())
            RevealLayer();
    });
    if (!document->Shapes().isEmpty())
        RevealLayer();
}

void CaptureWindowAnnotationSurface::SetPreviewShape(const ShapePtr& shape)
{
    CaptureAnnotationSurface::SetPreviewShape(shape);
    if (shape)
        RevealLayer();
    m_layer.SetPreviewShape(shape);
}

void CaptureWindowAnnotationSurface::ReleaseLiveStroke()
{
    m_layer.ReleaseLiveStroke();
}

void CaptureWindowAnnotationSurface::SetSelectedShapeId(const std::optional<QUuid>& id)
{
    CaptureAnnotationSurface::SetSelectedShapeId(id);
    m_layer.SetSelectedShapeId(id);
}

void CaptureWindowAnnotationSurface::SetEraserRectanglePreview(const std::optional<FloatRect>& rect)
{
    CaptureAnnotationSurface::SetEraserRectanglePreview(rect);
    if (rect)
        RevealLayer();
    m_layer.SetEraserRectanglePreview(rect);
}

void CaptureWindowAnnotationSurface::SetAutoMosaicHighlights(const QList<FloatRect>& highlights)
{
    CaptureAnnotationSurface::SetAutoMosaicHighlights(highlights);
    if (!highlights.isEmpty())
        RevealLayer();
    m_layer.SetAutoMosaicHighlights(highlights);
}

void CaptureWindowAnnotationSurface::SetHoveredAutoMosaicHighlight(const std::optional<FloatRect>& rect)
{
    CaptureAnnotationSurface::SetHoveredAutoMosaicHighlight(rect);
    m_layer.SetHoveredAutoMosaicHighlight(rect);
}

double CaptureWindowAnnotationSurface::LastRenderMs() const
{
    return m_layer.LastRenderMs();
}

CaptureWindowAnnotationSurface::EraserRenderProbe CaptureWindowAnnotationSurface::EraserProbe() const
{
    const Controls::AnnotationLayer::EraserProbe probe = Controls::AnnotationLayer::Probe();
    EraserRenderProbe result;
    result.Renders = static_cast<int>(probe.RenderCount);
    result.TotalMs = TicksToMs(probe.RenderTicksTotal);
    result.LongestMs = TicksToMs(probe.RenderTicksMax);
    result.HoleMs = TicksToMs(probe.ClipTicksTotal);
    result.HoleBuilds = static_cast<int>(probe.ClipCount);
    result.PathMs = TicksToMs(probe.ClipLookupTicks);
    result.ClipPushMs = TicksToMs(probe.ClipPushTicks);
    return result;
}

void CaptureWindowAnnotationSurface::ResetEraserProbe()
{
    Controls::AnnotationLayer::ResetEraserProbe();
}

void CaptureWindowAnnotationSurface::Redraw()
{
    // The layer repaints the areas each change touches; a whole repaint on
    // every move of a live shape would cost a full-screen paint per frame.
    if (!m_layer.isHidden() && !PreviewShape())
        m_layer.update();
}

void CaptureWindowAnnotationSurface::RevealLayer()
{
    if (m_layer.isHidden())
        m_layer.show();
}

void CaptureWindowAnnotationSurface::StepStrokeThickness(int delta)
{
    Step(m_e.StrokeThicknessOptions->SizeSlider(), delta);
}

void CaptureWindowAnnotationSurface::StepSpotlightStroke(int delta)
{
    Step(m_e.SharedSpotlightOptions->StrokeSlider(), delta);
}

void CaptureWindowAnnotationSurface::StepEraserSize(int delta)
{
    Step(m_e.SliderEraserSize, delta);
}

void CaptureWindowAnnotationSurface::SyncAnnotationColor(QRgb color)
{
    m_options.SetAnnotationColor(color);
    m_options.UpdateToolOptionLabels();
}

} // namespace Ostrane::Windows
