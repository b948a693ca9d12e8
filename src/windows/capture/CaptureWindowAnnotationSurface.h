#pragma once

#include "services/capture/CaptureAnnotationSurface.h"

#include <functional>

namespace Ostrane::Windows {

class CaptureToolOptions;
struct CaptureOverlayElements;

// What the session's annotation tools reach of the overlay: the wheel steps
// of the option sliders, the annotation colour and the text layers. The
// layer state itself is kept as the base keeps it until the annotation layer
// draws it.
class CaptureWindowAnnotationSurface final : public Services::CaptureAnnotationSurface
{
public:
    CaptureWindowAnnotationSurface(CaptureOverlayElements& elements, CaptureToolOptions& options,
                                   std::function<Services::TextAnnotationController*()> text);

    void StepStrokeThickness(int delta) override;
    void StepSpotlightStroke(int delta) override;
    void StepEraserSize(int delta) override;
    void SyncAnnotationColor(QRgb color) override;
    Services::TextAnnotationController* TextController() override;

private:
    CaptureOverlayElements& m_e;
    CaptureToolOptions& m_options;
    std::function<Services::TextAnnotationController*()> m_text;
};

} // namespace Ostrane::Windows
