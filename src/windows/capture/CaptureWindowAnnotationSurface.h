#pragma once

#include "core/capture/annotations/AnnotationDocument.h"
#include "services/capture/CaptureAnnotationSurface.h"

namespace Ostrane::Controls {
class AnnotationLayer;
}

namespace Ostrane::Windows {

class CaptureToolOptions;
struct CaptureOverlayElements;

// What the session's annotation tools reach of the overlay: the annotation
// layer that draws the document and the tools' previews, the wheel steps of
// the option sliders and the annotation colour. The base keeps the state the
// tools read back. The layer stays hidden until there is something to draw:
// a full-size child costs paint time in every frame of the overlay.
class CaptureWindowAnnotationSurface final : public Services::CaptureAnnotationSurface
{
public:
    CaptureWindowAnnotationSurface(Controls::AnnotationLayer& layer, CaptureOverlayElements& elements,
                                   CaptureToolOptions& options);
    ~CaptureWindowAnnotationSurface() override;
    CaptureWindowAnnotationSurface(const CaptureWindowAnnotationSurface&) = delete;
    CaptureWindowAnnotationSurface& operator=(const CaptureWindowAnnotationSurface&) = delete;

    void SetDocument(Core::Capture::Annotations::AnnotationDocument* document) override;
    void SetPreviewShape(const ShapePtr& shape) override;
    void ReleaseLiveStroke() override;
    void SetSelectedShapeId(const std::optional<QUuid>& id) override;
    void SetEraserRectanglePreview(const std::optional<FloatRect>& rect) override;
    void SetAutoMosaicHighlights(const QList<FloatRect>& highlights) override;
    void SetHoveredAutoMosaicHighlight(const std::optional<FloatRect>& rect) override;
    double LastRenderMs() const override;
    EraserRenderProbe EraserProbe() const override;
    void ResetEraserProbe() override;
    void Redraw() override;

    void StepStrokeThickness(int delta) override;
    void StepSpotlightStroke(int delta) override;
    void StepEraserSize(int delta) override;
    void SyncAnnotationColor(QRgb color) override;

private:
    void RevealLayer();

    Controls::AnnotationLayer& m_layer;
    CaptureOverlayElements& m_e;
    CaptureToolOptions& m_options;
    Core::Capture::Annotations::AnnotationDocument* m_document = nullptr;
    Core::Capture::Annotations::AnnotationDocument::Subscription m_subscription = 0;
};

} // namespace Ostrane::Windows
