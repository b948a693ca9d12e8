#pragma once

#include "core/capture/annotations/AnnotationEditTarget.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/BrushInputSmoother.h"
#include "core/capture/annotations/FloatPoint.h"
#include "core/capture/annotations/FloatRect.h"
#include "core/capture/annotations/StrokePoint.h"
#include "services/annotation/AnnotationStylePart.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureAnnotationTool.h"
#include "services/capture/CaptureUndoSteps.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core {
class AppSettings;
namespace Capture {
class SelectionState;
namespace Annotations {
class AnnotationDocument;
class BlurShape;
class CounterShape;
} // namespace Annotations
} // namespace Capture
} // namespace Ostrane::Core

namespace Ostrane::Services {

class AnnotationShapeEditor;
class CaptureAnnotationSurface;
class CaptureOverlay;
class CaptureInteractionState;
struct OverlayPointerEvent;

// The annotation tools of one capture: switching and remembering the tool,
// turning a pointer gesture into one new shape of the document (brush,
// arrow, rectangle, mosaic, spotlight, counter with its tail), the
// double-click guard, and selecting, editing, restyling, nudging, deleting
// and clearing shapes. Every new or changed shape is preceded by exactly one
// undo snapshot. Points are screen pixels of the captured image, the
// document's space. Owned by the interaction state; UI thread.
class CaptureAnnotationController
{
public:
    using Tool = CaptureAnnotationTool;
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatPoint = Core::Capture::Annotations::FloatPoint;
    using FloatRect = Core::Capture::Annotations::FloatRect;
    using StrokePoint = Core::Capture::Annotations::StrokePoint;
    // Monotonic milliseconds: throttles, stroke times and the double click.
    using SteadyClock = std::function<double()>;

    static constexpr float MinArrowLength = 5;
    static constexpr float MinRectSide = 5;
    static constexpr float MinTailDrag = 5;
    static constexpr double BrushPreviewIntervalMs = 16;
    static constexpr double ShapeMoveIntervalMs = 8;
    static constexpr float MinSampleDistance = 0.5f;
    static constexpr double DoubleClickMs = 800;
    static constexpr float DoubleClickRadiusSquared = 1600;
    static constexpr float BrushClickSlopSquared = 256;

    CaptureAnnotationController(CaptureInteractionState& interaction, Core::Capture::SelectionState& selection,
                                Core::Capture::Annotations::AnnotationDocument& document,
                                CaptureAnnotationSurface& surface, Core::AppSettings& settings, CaptureUndoSteps undo,
                                SteadyClock clock);
    ~CaptureAnnotationController();

    CaptureAnnotationController(const CaptureAnnotationController&) = delete;
    CaptureAnnotationController& operator=(const CaptureAnnotationController&) = delete;

    // Switching tools.
    void SetAnnotationTool(Tool tool);
    void ForceAnnotationTool(Tool tool);
    void ResetActiveAnnotationGestures();
    void RecordLastAnnotationTool(Tool tool);
    Tool ResolveLastAnnotationTool() const;
    void TryApplyLastAnnotationTool();

    FloatRect CreateDrawRect(FloatPoint start, FloatPoint end, bool square) const;

    // Pointer entry points of the interaction state. Press and release
    // return whether a tool acted.
    void BeginToolGesture(FloatPoint point, bool shift);
    bool MoveToolGesture(FloatPoint point, bool shift);
    bool EndToolGesture(FloatPoint point, bool shift);
    bool ShapeGestureInFlight() const;
    bool ShapeEditInFlight() const;

    // Brush.
    FloatPoint SmoothBrushInput(FloatPoint point, double time);
    void AppendBrushSample(FloatPoint point);
    void SetBrushPreviewThrottled();
    void UpdateBrushPreview();
    void UpdateBrushShiftPreview(bool shiftDown);
    void FinishStroke();

    void FinishArrow(FloatPoint point, bool shift);
    void FinishRectangle(FloatPoint point, bool shift);
    void FinishMosaic(FloatPoint point, bool shift);
    void FinishSpotlight(FloatPoint point, bool shift);

    // Counters.
    void AddCounter(FloatPoint point);
    bool IsCounterTailDragged(FloatPoint point) const;
    void UpdateCounterTailPreview(FloatPoint point, bool shift);
    void CommitCounterTail(FloatPoint point, bool shift);

    void RevertDoubleClickCandidateAnnotation(FloatPoint point);

    // Selecting.
    ShapePtr GetSelectedShape() const;
    void SelectShape(const std::optional<QUuid>& id);
    void SelectBlurShape(const std::optional<QUuid>& id);
    void ReplaceSelectedBlurShape(const std::shared_ptr<const Core::Capture::Annotations::BlurShape>& shape);
    void ClearAllSelections();
    std::optional<FloatRect> SpotlightClampBounds() const;
    FloatRect ClampSpotlightRect(const FloatRect& rect) const;

    // Editing gestures.
    bool TryBeginShapeEdit(FloatPoint point, bool ctrl, std::function<bool(FloatPoint)> text = {});
    void RequestShapeGestureMove(FloatPoint point);
    void FlushShapeGestureMove();
    void CommitShapeGestureMove();
    bool StepSelectedShape(int dx, int dy);
    // Any key but an arrow key ends the current run of nudges.
    void EndNudgeRun() { LastNudgedShapeId.reset(); }

    // Restyling, from the overlay's option events.
    void ApplyStyleToSelection(AnnotationStylePart part);
    void ApplyBlurSettingsToSelection();
    void ApplyShapeRadiusToSelection();
    void ApplySpotlightStyleToSelection();
    void ApplySpotlightStyleWithoutSnapshot(const std::optional<QUuid>& id);

    // Counters.
    void ApplyCounterSerialKindToAll(Core::Capture::Annotations::CounterSerialKind kind);
    void StepCounterNumber(const Core::Capture::Annotations::CounterShape& counter, int step);
    void StepSelectedCounterNumber(int step);
    void SetSelectedCounterNote(const QString& text);
    void SetSelectedCounterCapsuleCorner(int value);
    void ToggleSelectedCounterTail();

    // Deleting and clearing.
    bool DeleteSelectedShape();
    bool ShouldClearShapeForCurrentTool(const Core::Capture::Annotations::AnnotationShape& shape) const;
    void ClearCurrentToolAnnotations();
    void ClearAllAnnotations();

    // The wheel rules on tools, shapes and counters; true when one applied.
    bool ApplyWheel(int notches, bool ctrl, bool shift);

    // The eraser's part, run by a tool switch and by clearing; set by the owner.
    std::function<void()> CancelEraserGesture;
    // Empties the automatic-mosaic boxes; set by the owner.
    std::function<void()> ClearAutoMosaicCandidates;
    // Hides the brush footprint; set by the owner.
    std::function<void()> HideFootprint;
    // A mosaic press inside a detected text box uses that box; set by the owner.
    std::function<bool(FloatPoint)> TryTakeAutoMosaicBox;

    // The session's annotation state, read by the handlers and by tests.
    Tool ActiveTool = Tool::None;
    float ArrowScale = 1;
    bool BrushActive = false;
    bool BrushStraight = false;
    QList<StrokePoint> BrushPoints;
    QList<StrokePoint> BrushSamples;
    Core::Capture::Annotations::BrushInputSmoother BrushSmoother;
    FloatPoint BrushStart;
    double BrushStartTime = 0;
    FloatPoint BrushCurrent;
    double LastBrushPreviewTick = 0;
    bool ArrowDragging = false;
    FloatPoint ArrowStart;
    bool RectangleDragging = false;
    FloatPoint RectangleStart;
    bool MosaicDragging = false;
    FloatPoint MosaicStart;
    bool SpotlightDragging = false;
    FloatPoint SpotlightStart;
    bool CounterTailArmed = false;
    QUuid PlacedCounterId;
    FloatPoint CounterAnchor;
    bool PressMayBeDoubleClick = false;
    bool DoubleClickCandidate = false;
    std::optional<QUuid> SelectedShapeId;
    bool ShapeMovePending = false;
    FloatPoint PendingMovePoint;
    double LastShapeMoveFlush = 0;
    std::optional<QUuid> LastNudgedShapeId;
    // Brush previews actually rebuilt and shape moves actually applied.
    int BrushPreviewCount = 0;
    int ShapeMoveApplyCount = 0;

    AnnotationShapeEditor& ShapeEditor() { return *m_shapeEditor; }
    CaptureAnnotationSurface& Surface() { return m_surface; }
    CaptureOverlay& Window() const;
    // The overlay's option values now.
    CaptureToolOptions Options() const;
    Core::Capture::Annotations::AnnotationDocument& Document() { return m_document; }
    const CaptureUndoSteps& Undo() const { return m_undo; }
    double Now() const { return m_clock(); }

private:
    void ApplyTool(Tool requested, bool dropShapeSelection, const QString& logName);
    void ReleasePreview();
    void AddAndSelect(const ShapePtr& shape, bool clearText);
    QList<StrokePoint> StraightLinePoints(FloatPoint end) const;
    std::shared_ptr<const Core::Capture::Annotations::CounterShape> SelectedCounter() const;
    void ReplaceSelectedCounter(const std::shared_ptr<const Core::Capture::Annotations::CounterShape>& counter);

    CaptureInteractionState& m_interaction;
    Core::Capture::SelectionState& m_selection;
    Core::Capture::Annotations::AnnotationDocument& m_document;
    CaptureAnnotationSurface& m_surface;
    Core::AppSettings& m_settings;
    CaptureUndoSteps m_undo;
    SteadyClock m_clock;
    std::unique_ptr<AnnotationShapeEditor> m_shapeEditor;
};

} // namespace Ostrane::Services
