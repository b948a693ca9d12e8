#pragma once

#include "core/capture/selection/CaptureSelectionMode.h"
#include "core/capture/selection/HandleDirection.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/capture/CaptureOverlay.h"
#include "services/capture/CaptureUndoSteps.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core::Capture {
class AutoDetectController;
class CapturedFrame;
class CapturePathEditModel;
class OcrTextRegionDetector;
class SelectionState;
namespace Annotations {
class AnnotationDocument;
}
} // namespace Ostrane::Core::Capture

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Services {

class CaptureAnnotationController;
class CaptureAnnotationSurface;
class CaptureAutoMosaicController;
class CaptureColorSampler;
class CaptureEraserController;
class CapturePathModeController;
class CaptureGuidelines;
class CaptureSession;

// The running selection gesture.
enum class SelectionDragMode
{
    Idle = 0,
    Creating = 1,
    Moving = 2,
    Resizing = 3,
};

// How one capture turns overlay input into a selection and settles it:
// aiming at detected windows, drawing, moving, resizing and expanding the
// rectangle, the keys, the wheel and a held global mouse gesture. Visual
// updates of the selection are applied once per rendered frame. Owned by the
// session; UI thread only, except that detection may report from its worker.
class CaptureInteractionState
{
public:
    using Shortcut = Core::BuiltinShortcutsStore::BuiltinShortcut;
    using HandleDirection = Core::Capture::HandleDirection;

    // A drag counts once it leaves its start by more than this.
    static constexpr int ClickSlop = 4;
    // An armed expansion turns into a resize at this distance.
    static constexpr int ExpandDragThreshold = 5;
    static constexpr int HandleTolerance = 10;
    static constexpr int WheelNotch = 120;

    CaptureInteractionState(CaptureSession& session, CaptureOverlay& window, Core::Capture::SelectionState& selection,
                            const Core::Capture::CapturedFrame* frame,
                            std::shared_ptr<Core::Capture::AutoDetectController> autoDetect);
    ~CaptureInteractionState();

    CaptureInteractionState(const CaptureInteractionState&) = delete;
    CaptureInteractionState& operator=(const CaptureInteractionState&) = delete;

    // The handlers the overlay routes its input to.
    CaptureOverlayInput Input();

    // The annotation tools, the eraser, automatic mosaic, the colour key and
    // the free-form path modes. surface and pathEditor may be null: the
    // state then keeps its own.
    void AttachAnnotationTools(Core::Capture::Annotations::AnnotationDocument& document,
                               CaptureAnnotationSurface* surface, CaptureUndoSteps undo,
                               std::shared_ptr<Core::Capture::OcrTextRegionDetector> detector,
                               Core::Capture::CapturePathEditModel* pathEditor);
    CaptureAnnotationController* Annotations() const { return m_annotations.get(); }
    CaptureEraserController* Eraser() const { return m_eraser.get(); }
    CaptureAutoMosaicController* AutoMosaic() const { return m_autoMosaic.get(); }
    CaptureColorSampler* ColorSampler() const { return m_colorSampler.get(); }
    CapturePathModeController* PathModes() const { return m_pathModes.get(); }
    CaptureAnnotationSurface* AnnotationSurface() const { return m_surface; }

    CaptureOverlay& Window() const { return m_window; }
    Core::Capture::SelectionState& Selection() const { return m_selection; }
    bool IsSelectionCommitted() const { return HasCommittedSelection(); }
    bool IsPointInsideManualSelection(const QPoint& point) const;
    void SetDetectionPaused(bool paused) { SetPaused(paused); }
    bool IsTextEditing() const;
    // A tool gesture, an eraser gesture or a shape edit runs.
    bool AnnotationGestureRunning() const;
    // The colour key: the pointer's last screen point, else the cursor.
    void CopyColorAtPointer();

    // Input stages, public for the overlay's router and for tests.
    void OnPressTunnel(OverlayPointerEvent& event);
    void OnPressBubble(OverlayPointerEvent& event);
    void OnMoveTunnel(OverlayPointerEvent& event);
    void OnMoveBubble(OverlayPointerEvent& event);
    void OnReleaseTunnel(OverlayPointerEvent& event);
    void OnReleaseBubble(OverlayPointerEvent& event);
    void OnWheelTunnel(OverlayWheelEvent& event);
    void OnWheelBubble(OverlayWheelEvent& event);
    void OnKeyDown(OverlayKeyEvent& event);
    void OnKeyUp(OverlayKeyEvent& event);

    // The detected rectangle under the pointer, from any thread.
    void OnHighlightChanged(const std::optional<QRect>& candidate);
    void ApplyHighlight(const std::optional<QRect>& candidate);

    // The rectangle a completion would use, or none.
    std::optional<QRect> ResolveFinalRect() const;
    bool TryRestorePreviousSelection();
    void OnFullScreenRequested();
    void CommitSelection(const QRect& rect);

    void RequestSelectionVisualUpdate(const std::optional<QRect>& rect, bool showBars);
    void ApplySelectionVisual(const std::optional<QRect>& rect, bool showBars);
    void StopAutoHoverAnimation(bool clearVisual);

    // The gesture loop: one applied state per rendered frame.
    void StartGestureCapture(std::shared_ptr<Platform::MouseActionGesture> gesture);
    void ScheduleMouseGestureFrame();
    void RefreshMouseGesture();
    void EndGestureMode();

    void OnWindowClosed();
    // Guidelines, crosshair, aim cursor and footprint of this capture.
    CaptureGuidelines& Guidelines() const { return *m_guidelines; }

    // Geometry shared by the handlers.
    static QRect InflateSelection(const QRect& rect, int n);
    static QRect CalculateResizedRect(const QRect& rect, HandleDirection direction, int dx, int dy);
    static HandleDirection GetExpandResizeDirection(const QPoint& point, const QRect& rect);
    static QRect Span(const QPoint& a, const QPoint& b);
    // The cursor of a resize direction; none for None and Center.
    static std::optional<Qt::CursorShape> ResizeCursorOf(HandleDirection direction);

    // State read by the handlers of the other tools and by tests.
    bool SelectionCommitted = false;
    SelectionDragMode DragMode = SelectionDragMode::Idle;
    bool DragMoved = false;
    QPoint DragStartPoint;
    QRect DragStartRect;
    HandleDirection ResizeDirection = HandleDirection::None;
    bool TransformActive = false;
    QRect TransformRect;
    bool ExpandArmed = false;
    HandleDirection ExpandDirection = HandleDirection::None;
    QPoint ExpandAnchor;
    QRect ExpandStartRect;
    QPoint CreateLastPoint;
    bool SpaceHeld = false;
    bool SpaceMayRestoreTool = true;
    bool CtrlHeld = false;
    // Shift went down and nothing else happened since: its release switches
    // the magnifier's colour format.
    bool ShiftTapped = false;
    std::optional<QRect> HoverCandidate;
    std::optional<QRect> PressedHoverRect;
    std::optional<QRect> PendingVisualRect;
    bool PendingVisualShowBar = false;
    bool VisualRequestPending = false;
    int VisualRequestId = 0;
    bool GestureMode = false;
    bool LongScrollStarted = false;
    bool WindowAlive = true;
    bool MiddleButtonHeld = false;
    qint64 LastPressTick = 0;
    QPoint LastPressPoint;
    QPoint LastPointerScreenPoint;
    bool PointerCaptured = false;
    // Monotonic milliseconds, shared by every throttle and the double click.
    std::function<double()> SteadyMs;
    // Selects a mode on the selection-mode bar (which reports it back).
    std::function<void(Core::Capture::CaptureSelectionMode)> ModeBarSelect;
    // Selection visuals applied so far.
    int VisualApplyCount = 0;
    QList<Shortcut> CaptureShortcuts;

private:
    void DispatchPress(OverlayPointerEvent& event);
    void DispatchRelease(OverlayPointerEvent& event);
    bool TryBeginSelectionResize(const QPoint& point);
    bool TryExpandSelectionByMaskClick(const QPoint& point);
    void ExpandSelectionToPoint(const QPoint& point);
    void BeginSelectionTransform();
    void UpdateTransformVisual(const QRect& rect);
    void EndSelectionTransform();
    void ApplyAutoHoverVisual(const std::optional<QRect>& candidate);
    bool HasCommittedSelection() const;
    void SetPaused(bool paused);
    bool IsPaused() const;
    void Capture();
    void ReleaseCapture();
    void FinishCommit(const QRect& rect, const QString& line);
    bool RunShortcut(const QString& id, OverlayKeyEvent& event);
    bool RunAnnotationShortcut(const QString& id);
    bool RunButtonShortcut(const QString& id);
    bool DispatchToolPress(OverlayPointerEvent& event, const QPoint& point);
    bool DispatchToolMove(OverlayPointerEvent& event, const QPoint& point);
    // The brush or brush-eraser footprint follows the pointer inside the selection.
    void FollowFootprint(const QPoint& point);
    std::optional<double> FootprintDiameter() const;
    bool TryHandleRecordingToggle(OverlayKeyEvent& event);
    void ApplyMouseGesture(const QPoint& point, bool released, bool cancelled, bool moved);
    void FollowPointer(const OverlayPointerEvent& event, const QPoint& point);

    CaptureSession& m_session;
    CaptureOverlay& m_window;
    Core::Capture::SelectionState& m_selection;
    const Core::Capture::CapturedFrame* m_frame;
    std::shared_ptr<Core::Capture::AutoDetectController> m_autoDetect;
    int m_highlightToken = 0;
    int m_selectionToken = 0;
    // Posts from the detection worker land here, on the UI thread.
    std::unique_ptr<QObject> m_uiContext;
    int m_wheelRemainder = 0;

    std::shared_ptr<Platform::MouseActionGesture> m_gesture;
    bool m_gestureFrameScheduled = false;
    bool m_gestureApplied = false;
    QPoint m_gestureLastPoint;

    std::unique_ptr<CaptureAnnotationSurface> m_ownSurface;
    CaptureAnnotationSurface* m_surface = nullptr;
    std::unique_ptr<CaptureAnnotationController> m_annotations;
    std::unique_ptr<CaptureEraserController> m_eraser;
    std::unique_ptr<CaptureAutoMosaicController> m_autoMosaic;
    std::unique_ptr<CaptureColorSampler> m_colorSampler;
    std::unique_ptr<CapturePathModeController> m_pathModes;
    std::unique_ptr<CaptureGuidelines> m_guidelines;
};

} // namespace Ostrane::Services
