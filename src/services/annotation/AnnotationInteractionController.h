#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/BrushInputSmoother.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/capture/annotations/ErasureMark.h"
#include "core/capture/annotations/FloatPoint.h"
#include "core/capture/annotations/StrokePoint.h"
#include "services/annotation/AnnotationGestureSettings.h"

#include <QList>
#include <QPointF>
#include <QRgb>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class ErasureShape;
class StrokeShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Services {

class IAnnotationEditHost;

// Turns one pointer gesture (press, moves, release) into one new shape of
// the host's current tool, with a live preview while it runs. The eraser
// instead publishes a provisional erasure into the document while the
// pointer moves, as often as the layer's paint time allows. UI thread.
class AnnotationInteractionController
{
public:
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatPoint = Core::Capture::Annotations::FloatPoint;
    // Monotonic milliseconds; the throttles, the gate and the brush time
    // stamps all read it.
    using Clock = std::function<double()>;

    static constexpr float MinKeptLength = 5.0f;
    static constexpr double BrushPreviewIntervalMs = 16.0;
    static constexpr float MinSampleDistance = 0.5f;

    // Throws std::invalid_argument("host") without a host. The host outlives
    // the controller.
    explicit AnnotationInteractionController(IAnnotationEditHost* host, Clock clock = {});
    ~AnnotationInteractionController();
    AnnotationInteractionController(const AnnotationInteractionController&) = delete;
    AnnotationInteractionController& operator=(const AnnotationInteractionController&) = delete;

    // True when a gesture started (the text tool hands its press to
    // TextRequested instead and keeps no gesture). Refused while a gesture
    // runs, outside the annotated area and without a tool.
    bool Begin(QPointF hostPoint, const AnnotationGestureSettings& settings);
    // constrained: Shift is held (45-degree arrows, square rectangles).
    void Move(QPointF hostPoint, bool constrained);
    // The shape kept in the document, or null. When adding or committing it
    // fails, the document is put back and the exception propagates.
    ShapePtr End(QPointF hostPoint, bool constrained);
    void Cancel();

    const std::optional<AnnotationGestureSettings>& GestureSettings() const { return m_settings; }
    const ShapePtr& PreviewShape() const { return m_preview; }
    // Asked with the content point of a press with the text tool.
    void SetTextRequested(std::function<void(FloatPoint)> handler) { m_textRequested = std::move(handler); }

    // Whether the point lies at least MinKeptLength from the gesture's start
    // along x or y.
    bool TailIfDragged(FloatPoint point) const;

    // A brush stroke with a new id; without a profile the default one.
    static std::shared_ptr<const Core::Capture::Annotations::StrokeShape>
    CreateStroke(const QList<Core::Capture::Annotations::StrokePoint>& points, QRgb color, float thickness,
                 const std::optional<Core::Capture::Annotations::BrushProfile>& profile,
                 Core::Capture::Annotations::AnnotationLineStyle lineStyle);

    // The least time between two eraser publishes for a layer that paints in
    // renderMs.
    static double PublishGateMs(double renderMs);
    // The steady clock of the process, in milliseconds.
    static double SteadyNowMs();

private:
    bool IsErasing() const;
    double SampleTime() const;
    void AppendBrushSample(FloatPoint point);
    void FinishBrushSample(std::optional<FloatPoint> point);
    void AddSample(FloatPoint point);
    void MoveBrushEraser(FloatPoint point);
    void MoveRectangleEraser(FloatPoint point);
    void PublishErasure(bool force);
    void UpdatePreview();
    ShapePtr BuildPreview() const;
    bool ShouldKeep() const;
    void EndErasure();
    void ClearEraserPreview();
    void Invalidate();

    IAnnotationEditHost* m_host;
    Clock m_clock;
    std::function<void(FloatPoint)> m_textRequested;

    std::optional<AnnotationGestureSettings> m_settings;
    int m_tool = 0;
    FloatPoint m_start;
    FloatPoint m_current;
    bool m_constrained = false;
    ShapePtr m_preview;

    // Brush.
    QList<Core::Capture::Annotations::StrokePoint> m_samples;
    Core::Capture::Annotations::BrushInputSmoother m_smoother;
    double m_strokeStart = 0;
    double m_velocityScale = 1;
    std::optional<double> m_lastPreview;

    // Eraser.
    std::shared_ptr<const Core::Capture::Annotations::ErasureShape> m_erasure;
    QList<Core::Capture::Annotations::ErasureMark> m_marks;
    std::optional<double> m_lastPublish;
    bool m_publishPending = false;
};

} // namespace Ostrane::Services
