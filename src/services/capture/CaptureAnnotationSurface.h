#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/capture/annotations/CounterStyleSettings.h"
#include "core/capture/annotations/FloatRect.h"

#include <QList>
#include <QPointF>
#include <QRgb>
#include <QUuid>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

class CaptureOverlay;

// The overlay's option values that a new shape is made with, read from
// the overlay at the moment the shape is made, bounded as the controls bound
// them.
struct CaptureToolOptions
{
    static constexpr float ThicknessMin = 1;
    static constexpr float ThicknessMax = 45;
    static constexpr float SpotlightStrokeMax = 30;
    static constexpr float EraserSizeMin = 8;
    static constexpr float EraserSizeMax = 96;
    static constexpr float CounterRadiusMin = 8;
    static constexpr float CounterRadiusMax = 80;
    static constexpr int BlurLevelMin = 1;
    static constexpr int BlurLevelMax = 30;

    QRgb Color = 0xFF3388FF;
    float StrokeThickness = 15;
    Core::Capture::Annotations::BrushProfile Brush;
    Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle{};
    Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle{};
    Core::Capture::Annotations::ShapeAnnotationKind ShapeKind{};
    Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle{};
    float ShapeCornerRadius = 0;
    // 0: no fill.
    float ShapeFillOpacity = 0;
    Core::Capture::Annotations::BlurMode Blur{};
    int BlurUiLevel = 10;
    Core::Capture::Annotations::SpotlightShapeKind SpotlightKind{};
    float SpotlightDarkness = 0.55f;
    float SpotlightStrokeThickness = 3;
    float SpotlightCornerRadius = 0;
    float CounterRadius = 14;
    Core::Capture::Annotations::CounterStyleSettings Counter;
    // 0 rectangle, 1 brush.
    int EraserMode = 0;
    float EraserSize = 28;

    static CaptureToolOptions Read(const CaptureOverlay& overlay);

    // The getters the tools read: each bounded like its control.
    float SelectedStrokeThickness() const;
    int SelectedBlurUiLevel() const;
    float SelectedSpotlightDarkness() const;
    float SelectedSpotlightStrokeThickness() const;
    float SelectedSpotlightCornerRadius() const;
    float SelectedShapeCornerRadius() const;
    float SelectedCounterRadius() const;
};

// The overlay's annotation layer as the capture session's tools drive it,
// and the option steps of the wheel that the overlay's own interface has no
// call for. This base keeps the layer state and draws nothing, which is all
// a headless overlay needs; the window's layer overrides it. UI thread.
class CaptureAnnotationSurface
{
public:
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatRect = Core::Capture::Annotations::FloatRect;

    virtual ~CaptureAnnotationSurface() = default;

    // The session's document the layer shows, given when the tools attach;
    // null detaches it. Not owned.
    virtual void SetDocument(Core::Capture::Annotations::AnnotationDocument* document) { (void)document; }
    virtual void SetPreviewShape(const ShapePtr& shape) { m_preview = shape; }
    const ShapePtr& PreviewShape() const { return m_preview; }
    virtual void ReleaseLiveStroke() {}
    virtual void SetSelectedShapeId(const std::optional<QUuid>& id) { m_selectedId = id; }
    const std::optional<QUuid>& SelectedShapeId() const { return m_selectedId; }
    virtual void SetEraserRectanglePreview(const std::optional<FloatRect>& rect) { m_eraserRect = rect; }
    const std::optional<FloatRect>& EraserRectanglePreview() const { return m_eraserRect; }
    virtual void SetAutoMosaicHighlights(const QList<FloatRect>& highlights) { m_highlights = highlights; }
    const QList<FloatRect>& AutoMosaicHighlights() const { return m_highlights; }
    virtual void SetHoveredAutoMosaicHighlight(const std::optional<FloatRect>& rect) { m_hovered = rect; }
    const std::optional<FloatRect>& HoveredAutoMosaicHighlight() const { return m_hovered; }
    // The duration of the layer's last paint in milliseconds; 0 before the first.
    virtual double LastRenderMs() const { return m_lastRenderMs; }
    void SetLastRenderMs(double ms) { m_lastRenderMs = ms; }
    // What the layer measured of its drawing since the last reset.
    struct EraserRenderProbe
    {
        int Renders = 0;
        double TotalMs = 0;
        double LongestMs = 0;
        double HoleMs = 0;
        int HoleBuilds = 0;
        double PathMs = 0;
        double ClipPushMs = 0;
    };
    virtual EraserRenderProbe EraserProbe() const { return {}; }
    virtual void ResetEraserProbe() {}
    virtual void Redraw() {}

    // Option steps of the wheel, clamped by their sliders.
    virtual void StepStrokeThickness(int delta) { (void)delta; }
    virtual void StepSpotlightStroke(int delta) { (void)delta; }
    virtual void StepEraserSize(int delta) { (void)delta; }
    // A selected stroke's colour becomes the annotation colour.
    virtual void SyncAnnotationColor(QRgb color) { (void)color; }

private:
    ShapePtr m_preview;
    std::optional<QUuid> m_selectedId;
    std::optional<FloatRect> m_eraserRect;
    QList<FloatRect> m_highlights;
    std::optional<FloatRect> m_hovered;
    double m_lastRenderMs = 0;
};

} // namespace Ostrane::Services
