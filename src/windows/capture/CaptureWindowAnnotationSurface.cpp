#include "windows/capture/CaptureWindowAnnotationSurface.h"

#include "controls/Slider.h"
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

} // namespace

CaptureWindowAnnotationSurface::CaptureWindowAnnotationSurface(CaptureOverlayElements& elements,
                                                               CaptureToolOptions& options)
    : m_e(elements)
    , m_options(options)
{}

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
