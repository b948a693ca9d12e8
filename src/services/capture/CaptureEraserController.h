#pragma once

#include "core/capture/annotations/ErasureMark.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class ErasureShape;
}

namespace Ostrane::Services {

class CaptureAnnotationController;
struct TextLayerInfo;

// The eraser of the capture overlay. It never changes pixels: each gesture
// becomes one erasure shape holding its marks (circles along the pointer, or
// one rectangle) and the shapes and text layers that existed at the press.
// While the pointer moves the provisional erasure is written into the
// document no more often than the layer can draw it; the release writes the
// rest. A gesture that erased nothing leaves neither a shape nor an undo
// step. UI thread.
class CaptureEraserController
{
public:
    using FloatPoint = Core::Capture::Annotations::FloatPoint;

    static constexpr double BaseGateMs = 16;
    static constexpr double SlowRenderMs = 8;
    static constexpr double MaxGateMs = 80;
    static constexpr double GateFactor = 1.6;
    static constexpr float MinStep = 2;

    explicit CaptureEraserController(CaptureAnnotationController& tools);
    ~CaptureEraserController();

    CaptureEraserController(const CaptureEraserController&) = delete;
    CaptureEraserController& operator=(const CaptureEraserController&) = delete;

    // With ctrl the press lifts what lies under it out of every eraser and
    // starts no gesture.
    void Press(FloatPoint point, bool ctrl, TextLayerInfo* textUnderPointer);
    void Move(FloatPoint point);
    void Release(FloatPoint point);

    bool EraseAnnotationsAt(FloatPoint point);
    bool EraseAnnotationsAlong(FloatPoint from, FloatPoint to);
    bool PublishEraserMarks(bool force);
    double EraserPublishGateMs() const;
    void CancelEraserGesture();
    void RaiseTargetAboveEraser(FloatPoint point, TextLayerInfo* textLayer);

    // The gesture, read by the handlers and by tests.
    bool EraserActive = false;
    int EraserMode = 0;
    std::shared_ptr<const Core::Capture::Annotations::ErasureShape> LiveEraser;
    QList<Core::Capture::Annotations::ErasureMark> EraserMarks;
    FloatPoint EraserRectStart;
    FloatPoint LastEraserPoint;
    bool EraserSnapshotTaken = false;
    double LastEraserPublish = 0;
    bool EraserPublishPending = false;
    double LastEraserPublishMs = 0;
    // Publishes written into the document during the running gesture.
    int PublishCount = 0;

private:
    void ReapplyTextMasks();
    void ResetGesture();
    void WriteDiagnostics();

    CaptureAnnotationController& m_tools;
    int m_samples = 0;
    double m_publishTotalMs = 0;
    double m_publishLongestMs = 0;
    int m_largestMarkCount = 0;
    double m_gestureStart = 0;
};

} // namespace Ostrane::Services
