#pragma once

#include "services/capture/CaptureAnnotationSurface.h"

namespace Ostrane::Windows {

class CaptureToolOptions;
struct CaptureOverlayElements;

// What the session's annotation tools reach of the overlay: the wheel steps
// of the option sliders and the annotation colour. The
// layer state itself is kept as the base keeps it until the annotation layer
// draws it.
class CaptureWindowAnnotationSurface final : public Services::CaptureAnnotationSurface
{
public:
    CaptureWindowAnnotationSurface(CaptureOverlayElements& elements, CaptureToolOptions& options);

    void StepStrokeThickness(int delta) override;
    void StepSpotlightStroke(int delta) override;
    void StepEraserSize(int delta) override;
    void SyncAnnotationColor(QRgb color) override;

private:
    CaptureOverlayElements& m_e;
    CaptureToolOptions& m_options;
};

} // namespace Ostrane::Windows
