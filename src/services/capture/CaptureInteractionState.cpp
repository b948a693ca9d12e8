#include "services/capture/CaptureInteractionState.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/detection/AutoDetectController.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/capture/selection/SelectionState.h"
#include "core/settings/AppSettings.h"
#include "platform/gestures/MouseActionGesture.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureAutoMosaicController.h"
#include "services/capture/CaptureColorSampler.h"
#include "services/capture/CaptureEraserController.h"
#include "services/capture/CaptureGuidelines.h"
#include "services/capture/CaptureMagnifier.h"
#include "services/capture/CapturePathModeController.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSnapshotHistory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <exception>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::RectLogText;
using Core::Capture::HandleDirection;
using ShortcutsStore = Core::BuiltinShortcutsStore;

namespace {

qint64 NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

bool RectHasArea(const QRect& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

bool IsValidHoverRect(const std::optional<QRect>& rect)
{
    return rect && rect->width() > 0 && rect->height() > 0;
}

Core::Capture::Annotations::FloatPoint ToFloat(const QPoint& point)
{
    return {static_cast<float>(point.x()), static_cast<float>(point.y())};
}

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

CaptureInteractionState::CaptureInteractionState(CaptureSession& session, CaptureOverlay& window,
                                                 Core::Capture::SelectionState& selection,
                                                 const Core::Capture::CapturedFrame* frame,
                                                 std::shared_ptr<Core::Capture::AutoDetectController> autoDetect)
    : m_session(session)
    , m_window(window)
    , m_selection(selection)
    , m_frame(frame)
    , m_autoDetect(std::move(autoDetect))
    , m_uiContext(std::make_unique<QObject>())
    , m_guidelines(std::make_unique<CaptureGuidelines>(
          *this, window, selection, frame, Core::AppSettings::NormalizeGuidelineMode(session.Settings()->GuidelineMode),
          Core::AppSettings::NormalizeGuidelineMode(session.Settings()->CrosshairMode)))
{
    SteadyMs = [] { return static_cast<double>(NowMs()); };
    for (const Shortcut& shortcut : ShortcutsStore::Load()) {
        if (shortcut.Group == u"capture")
            CaptureShortcuts.append(shortcut);
    }
    m_selectionToken = m_selection.AddChangedHandler([this](Core::Capture::SelectionState& changed) {
        if (!WindowAlive || !m_window.IsOverlayVisible() || GestureMode)
            return;
        RequestSelectionVisualUpdate(changed.HasSelection() ? std::optional<QRect>(changed.Region()) : std::nullopt,
                                     SelectionCommitted);
    });
    if (m_autoDetect)
        m_highlightToken = m_autoDetect->HighlightChanged().Add(
            [this](const std::optional<QRect>& candidate) { OnHighlightChanged(candidate); });
}

CaptureInteractionState::~CaptureInteractionState()
{
    WindowAlive = false;
    // The tools refer to the surface and to this state: they go first.
    m_pathModes.reset();
    m_colorSampler.reset();
    m_autoMosaic.reset();
    m_eraser.reset();
    m_annotations.reset();
    if (m_autoDetect)
        m_autoDetect->HighlightChanged().Remove(m_highlightToken);
    m_selection.RemoveChangedHandler(m_selectionToken);
    // Posted highlights still queued die with their context.
    m_uiContext.reset();
}

void CaptureInteractionState::OnWindowClosed()
{
    WindowAlive = false;
    if (m_pathModes)
        m_pathModes->OnWindowClosed();
    m_guidelines->LogCrosshairSummary();
    m_guidelines->OnWindowClosed();
}

CaptureOverlayInput CaptureInteractionState::Input()
{
    CaptureOverlayInput input;
    input.PressTunnel = [this](OverlayPointerEvent& event) { OnPressTunnel(event); };
    input.PressBubble = [this](OverlayPointerEvent& event) { OnPressBubble(event); };
    input.MoveTunnel = [this](OverlayPointerEvent& event) { OnMoveTunnel(event); };
    input.MoveBubble = [this](OverlayPointerEvent& event) { OnMoveBubble(event); };
    input.ReleaseTunnel = [this](OverlayPointerEvent& event) { OnReleaseTunnel(event); };
    input.ReleaseBubble = [this](OverlayPointerEvent& event) { OnReleaseBubble(event); };
    input.WheelTunnel = [this](OverlayWheelEvent& event) { OnWheelTunnel(event); };
    input.WheelBubble = [this](OverlayWheelEvent& event) { OnWheelBubble(event); };
    input.KeyDown = [this](OverlayKeyEvent& event) { OnKeyDown(event); };
    input.KeyUp = [this](OverlayKeyEvent& event) { OnKeyUp(event); };
    return input;
}

void CaptureInteractionState::AttachAnnotationTools(Core::Capture::Annotations::AnnotationDocument& document,
                                                    CaptureAnnotationSurface* surface, CaptureUndoSteps undo,
                                                    std::shared_ptr<Core::Capture::OcrTextRegionDetector> detector,
                                                    Core::Capture::CapturePathEditModel* pathEditor)
{
    if (!surface) {
        m_ownSurface = std::make_unique<CaptureAnnotationSurface>();
        surface = m_ownSurface.get();
    }
    m_surface = surface;
    surface->SetDocument(&document);
    m_annotations = std::make_unique<CaptureAnnotationController>(
        *this, m_selection, document, *surface, *m_session.Settings(), std::move(undo), [this] { return SteadyMs(); });
    m_eraser = std::make_unique<CaptureEraserController>(*m_annotations);
    m_autoMosaic =
        std::make_unique<CaptureAutoMosaicController>(*this, *m_annotations, m_selection, m_frame, std::move(detector));
    m_colorSampler = std::make_unique<CaptureColorSampler>(m_session, m_frame);
    m_pathModes = std::make_unique<CapturePathModeController>(m_session, *this, pathEditor);
    m_annotations->CancelEraserGesture = [this] { m_eraser->CancelEraserGesture(); };
    m_annotations->ClearAutoMosaicCandidates = [this] { m_autoMosaic->ClearCandidates(); };
    m_annotations->TryTakeAutoMosaicBox = [this](Core::Capture::Annotations::FloatPoint point) {
        return m_autoMosaic->TryTakeBox(point);
    };
    m_annotations->HideFootprint = [this] {
        m_guidelines->FootprintVisible = false;
        m_guidelines->UpdateBrushPointerFootprint();
    };
    m_guidelines->AnnotationToolActive = [this] { return m_annotations->ActiveTool != CaptureAnnotationTool::None; };
    m_guidelines->FootprintDiameter = [this] { return FootprintDiameter(); };
}

bool CaptureInteractionState::IsTextEditing() const
{
    if (m_window.HasActiveTextEditing())
        return true;
    TextAnnotationController* text = m_window.Text();
    return text && text->HasActiveTextEditing();
}

bool CaptureInteractionState::AnnotationGestureRunning() const
{
    return (m_annotations && (m_annotations->ShapeGestureInFlight() || m_annotations->ShapeEditInFlight())) ||
           (m_eraser && m_eraser->EraserActive);
}

void CaptureInteractionState::CopyColorAtPointer()
{
    if (!m_colorSampler)
        return;
    QPoint point = LastPointerScreenPoint;
    if (point.isNull())
        Platform::NativeMethods::GetCursorPos(point);
    m_colorSampler->CopyPointerColor(point);
}

// ---- small operations ----

bool CaptureInteractionState::HasCommittedSelection() const
{
    return SelectionCommitted && m_selection.HasSelection();
}

bool CaptureInteractionState::IsPointInsideManualSelection(const QPoint& point) const
{
    if (!HasCommittedSelection())
        return false;
    const QRect& rect = m_selection.Region();
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

void CaptureInteractionState::SetPaused(bool paused)
{
    if (m_autoDetect)
        m_autoDetect->SetPaused(paused);
}

bool CaptureInteractionState::IsPaused() const
{
    return m_autoDetect && m_autoDetect->IsPaused();
}

void CaptureInteractionState::Capture()
{
    PointerCaptured = true;
    m_window.CapturePointer();
}

void CaptureInteractionState::ReleaseCapture()
{
    if (!PointerCaptured)
        return;
    PointerCaptured = false;
    m_window.ReleasePointerCapture();
}

QRect CaptureInteractionState::Span(const QPoint& a, const QPoint& b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

QRect CaptureInteractionState::InflateSelection(const QRect& rect, int n)
{
    const int width = rect.width() + 2 * n;
    const int height = rect.height() + 2 * n;
    if (width <= 4 || height <= 4)
        return rect;
    return {rect.x() - n, rect.y() - n, width, height};
}

QRect CaptureInteractionState::CalculateResizedRect(const QRect& rect, HandleDirection direction, int dx, int dy)
{
    int left = rect.x();
    int top = rect.y();
    int right = rect.x() + rect.width();
    int bottom = rect.y() + rect.height();
    Core::Capture::MoveHandleEdges(direction, dx, dy, left, top, right, bottom);
    return Span(QPoint(left, top), QPoint(right, bottom));
}

HandleDirection CaptureInteractionState::GetExpandResizeDirection(const QPoint& point, const QRect& rect)
{
    if (!RectHasArea(rect))
        return HandleDirection::None;
    const int left = rect.x();
    const int top = rect.y();
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    const int x = point.x();
    const int y = point.y();
    if (x <= left && y <= top)
        return HandleDirection::TopLeft;
    if (x >= right && y <= top)
        return HandleDirection::TopRight;
    if (x >= right && y >= bottom)
        return HandleDirection::BottomRight;
    if (x <= left && y >= bottom)
        return HandleDirection::BottomLeft;
    if (top < y && x < right) {
        if (y >= bottom)
            return HandleDirection::Bottom;
        return x > left ? HandleDirection::None : HandleDirection::Left;
    }
    return y > top ? HandleDirection::Right : HandleDirection::Top;
}

std::optional<Qt::CursorShape> CaptureInteractionState::ResizeCursorOf(HandleDirection direction)
{
    switch (direction) {
    case HandleDirection::Top:
    case HandleDirection::Bottom:
        return Qt::SizeVerCursor;
    case HandleDirection::Left:
    case HandleDirection::Right:
        return Qt::SizeHorCursor;
    case HandleDirection::TopLeft:
    case HandleDirection::BottomRight:
        return Qt::SizeFDiagCursor;
    case HandleDirection::TopRight:
    case HandleDirection::BottomLeft:
        return Qt::SizeBDiagCursor;
    case HandleDirection::None:
    case HandleDirection::Center:
        break;
    }
    return std::nullopt;
}

// ---- visuals ----

void CaptureInteractionState::StopAutoHoverAnimation(bool clearVisual)
{
    if (clearVisual)
        m_window.SetAutoHoverRegion(QRectF());
}

void CaptureInteractionState::ApplyAutoHoverVisual(const std::optional<QRect>& candidate)
{
    if (HasCommittedSelection() || DragMode != SelectionDragMode::Idle || !IsValidHoverRect(candidate)) {
        StopAutoHoverAnimation(true);
        return;
    }
    m_window.SetSelectionRegion(QRectF());
    m_window.UpdateOverlay(QRectF(), QRect(), false, false);
    m_window.SetAutoHoverRegion(m_window.ScreenRectToWindowDip(*candidate));
}

void CaptureInteractionState::RequestSelectionVisualUpdate(const std::optional<QRect>& rect, bool showBars)
{
    PendingVisualRect = rect;
    PendingVisualShowBar = showBars;
    if (VisualRequestPending)
        return;
    VisualRequestPending = true;
    const int id = ++VisualRequestId;
    const QPointer<QObject> alive(m_uiContext.get());
    m_window.RequestAnimationFrame([this, alive, id] {
        if (!alive || !VisualRequestPending || id != VisualRequestId)
            return;
        VisualRequestPending = false;
        if (m_window.IsOverlayVisible() && !LongScrollStarted)
            ApplySelectionVisual(PendingVisualRect, PendingVisualShowBar);
    });
}

void CaptureInteractionState::ApplySelectionVisual(const std::optional<QRect>& rect, bool showBars)
{
    VisualRequestPending = false;
    ++VisualRequestId;
    PendingVisualRect = rect;
    ++VisualApplyCount;
    StopAutoHoverAnimation(true);
    if (rect && RectHasArea(*rect)) {
        const QRectF dip = m_window.ScreenRectToWindowDip(*rect);
        m_window.SetSelectionRegion(dip);
        if (TransformActive) {
            m_window.BeginSelectionTransform(GestureMode);
            m_window.ShowDragInfoPill(dip, *rect);
        } else {
            m_window.UpdateOverlay(dip, *rect, true, showBars && !LongScrollStarted);
        }
    } else {
        m_window.SetSelectionRegion(QRectF());
        m_window.UpdateOverlay(QRectF(), QRect(), false, false);
    }
    m_guidelines->RequestGuidelinesUpdate();
}

void CaptureInteractionState::BeginSelectionTransform()
{
    TransformActive = true;
    TransformRect = m_selection.Region();
    m_window.BeginSelectionTransform(false);
    if (m_selection.HasSelection())
        m_window.ShowDragInfoPill(m_window.ScreenRectToWindowDip(TransformRect), TransformRect);
}

void CaptureInteractionState::UpdateTransformVisual(const QRect& rect)
{
    TransformRect = Core::Capture::SelectionState::Normalize(rect);
    const QRectF dip = m_window.ScreenRectToWindowDip(TransformRect);
    m_window.SetSelectionRegion(dip);
    m_window.ShowDragInfoPill(dip, TransformRect);
}

void CaptureInteractionState::EndSelectionTransform()
{
    TransformActive = false;
    if (m_selection.HasSelection()) {
        const QRect& rect = m_selection.Region();
        const QRectF dip = m_window.ScreenRectToWindowDip(rect);
        m_window.SetSelectionRegion(dip);
        m_window.UpdateOverlay(dip, rect, true, !LongScrollStarted);
    }
}

// ---- selection geometry ----

bool CaptureInteractionState::TryBeginSelectionResize(const QPoint& point)
{
    if (!HasCommittedSelection())
        return false;
    const HandleDirection direction = m_selection.HitTestResizeDirection(point, HandleTolerance, HandleTolerance);
    if (direction == HandleDirection::None || direction == HandleDirection::Center)
        return false;
    DragMode = SelectionDragMode::Resizing;
    ResizeDirection = direction;
    DragStartPoint = point;
    DragMoved = false;
    DragStartRect = m_selection.Region();
    BeginSelectionTransform();
    Capture();
    return true;
}

void CaptureInteractionState::ExpandSelectionToPoint(const QPoint& point)
{
    if (!m_selection.HasSelection())
        return;
    const QRect& rect = m_selection.Region();
    const int left = std::min(rect.x(), point.x());
    const int top = std::min(rect.y(), point.y());
    const int right = std::max(rect.x() + rect.width(), point.x());
    const int bottom = std::max(rect.y() + rect.height(), point.y());
    if (right > left && bottom > top)
        m_selection.SetRegion(QRect(left, top, right - left, bottom - top));
}

bool CaptureInteractionState::TryExpandSelectionByMaskClick(const QPoint& point)
{
    if (!HasCommittedSelection() || IsPointInsideManualSelection(point))
        return false;
    const HandleDirection direction = GetExpandResizeDirection(point, m_selection.Region());
    ExpandSelectionToPoint(point);
    ExpandArmed = direction != HandleDirection::None;
    ExpandDirection = direction;
    ExpandAnchor = point;
    ExpandStartRect = m_selection.Region();
    return true;
}

std::optional<QRect> CaptureInteractionState::ResolveFinalRect() const
{
    const QRect& region = m_selection.Region();
    if (HasCommittedSelection())
        return region;
    if (DragMode == SelectionDragMode::Creating && m_selection.HasSelection() &&
        (DragMoved || (region.width() > 5 && region.height() > 5)))
        return region;
    if (PressedHoverRect)
        return PressedHoverRect;
    return HoverCandidate;
}

void CaptureInteractionState::CommitSelection(const QRect& rect)
{
    m_selection.SetRegion(rect);
    SelectionCommitted = m_selection.HasSelection();
}

bool CaptureInteractionState::TryRestorePreviousSelection()
{
    if (DragMode != SelectionDragMode::Idle)
        return false;
    const QRect screen = m_frame ? m_frame->VirtualRect() : QRect();
    const std::optional<QRect> previous = Core::Capture::SelectionHistory::TryNext(screen);
    if (!previous)
        return false;
    m_selection.SetRegion(*previous);
    SelectionCommitted = true;
    HoverCandidate.reset();
    PressedHoverRect.reset();
    StopAutoHoverAnimation(true);
    ApplySelectionVisual(*previous, true);
    AppLogger::Debug(QStringLiteral("CaptureSession.RestoreSelection: 已恢复选区 ") + RectLogText(*previous) +
                     QStringLiteral("（剩余可退=") +
                     QString::number(Core::Capture::SelectionHistory::Entries().size()) + QStringLiteral("）"));
    return true;
}

void CaptureInteractionState::OnFullScreenRequested()
{
    if (!m_window.IsOverlayVisible() || m_session.IsSettled())
        return;
    std::optional<QRect> rect = m_window.ModeBarMonitorRect();
    if (!rect && m_frame)
        rect = m_frame->VirtualRect();
    if (rect && m_frame)
        rect = rect->intersected(m_frame->VirtualRect());
    if (!rect || !RectHasArea(*rect))
        return;
    StopAutoHoverAnimation(true);
    SetPaused(true);
    HoverCandidate.reset();
    PressedHoverRect.reset();
    DragMode = SelectionDragMode::Idle;
    m_selection.SetRegion(*rect);
    SelectionCommitted = true;
    ApplySelectionVisual(*rect, true);
    m_session.ConfirmCurrentSelection();
}

// ---- detection ----

void CaptureInteractionState::OnHighlightChanged(const std::optional<QRect>& candidate)
{
    if (QThread::currentThread() == m_uiContext->thread()) {
        ApplyHighlight(candidate);
        return;
    }
    QMetaObject::invokeMethod(
        m_uiContext.get(), [this, candidate] { ApplyHighlight(candidate); }, Qt::QueuedConnection);
}

void CaptureInteractionState::ApplyHighlight(const std::optional<QRect>& candidate)
{
    if (!WindowAlive)
        return;
    if (HasCommittedSelection() || DragMode != SelectionDragMode::Idle || IsPaused()) {
        StopAutoHoverAnimation(true);
        return;
    }
    HoverCandidate = IsValidHoverRect(candidate) ? candidate : std::nullopt;
    ApplyAutoHoverVisual(HoverCandidate);
}

// ---- pointer ----

void CaptureInteractionState::OnPressTunnel(OverlayPointerEvent& event)
{
    if (GestureMode) {
        event.Handled = true;
        return;
    }
    if (m_pathModes) {
        const bool pathMode = m_pathModes->InPathMode();
        m_pathModes->OnPressTunnel(event);
        if (pathMode)
            return;
    }
    if (event.Handled || event.Button != Qt::LeftButton || event.OverOverlayUi)
        return;
    const QPoint point = m_window.WindowDipToScreenPoint(event.Position);
    if (event.ClickCount <= 1) {
        LastPressTick = static_cast<qint64>(SteadyMs());
        LastPressPoint = point;
        if (m_annotations) {
            m_annotations->DoubleClickCandidate = false;
            m_annotations->PressMayBeDoubleClick = m_annotations->ActiveTool == CaptureAnnotationTool::Brush;
        }
        return;
    }
    const bool qualifies = HasCommittedSelection() ? IsPointInsideManualSelection(point)
                                                   : (HoverCandidate.has_value() || PressedHoverRect.has_value());
    if (!qualifies)
        return;
    // A double click on a text with the text tool edits that text.
    TextAnnotationController* text = m_window.Text();
    if (m_annotations && m_annotations->ActiveTool == CaptureAnnotationTool::Text &&
        !m_annotations->DoubleClickCandidate && text) {
        const TextLayerInfo* layer = text->FindTextAtPoint(event.Position);
        if (layer && layer->Editor && !layer->Editor->toPlainText().isEmpty())
            return;
    }
    event.Handled = true;
    if (m_annotations)
        m_annotations->RevertDoubleClickCandidateAnnotation(ToFloat(point));
    m_session.ConfirmCurrentSelection();
}

void CaptureInteractionState::OnPressBubble(OverlayPointerEvent& event)
{
    try {
        DispatchPress(event);
    } catch (const std::exception& exception) {
        event.Handled = true;
        AppLogger::Warn(QStringLiteral("CaptureSession.PointerPressed: 按下处理异常：") +
                        QString::fromUtf8(exception.what()));
    } catch (...) {
        event.Handled = true;
        AppLogger::Warn(QStringLiteral("CaptureSession.PointerPressed: 按下处理异常：未知异常"));
    }
}

void CaptureInteractionState::DispatchPress(OverlayPointerEvent& event)
{
    if (event.Handled)
        return;
    if (event.Button == Qt::RightButton) {
        event.Handled = true;
        return;
    }
    if (event.Button == Qt::MiddleButton) {
        event.Handled = true;
        // Pressed while the left button drags: pin what is being drawn now.
        if (event.Buttons.testFlag(Qt::LeftButton)) {
            MiddleButtonHeld = false;
            m_session.CreateStickerFromCurrentSelection();
            return;
        }
        MiddleButtonHeld = true;
        return;
    }
    if (event.OverOverlayUi) {
        StopAutoHoverAnimation(true);
        HoverCandidate.reset();
        PressedHoverRect.reset();
        SetPaused(true);
        return;
    }
    if (event.Button != Qt::LeftButton)
        return;
    SetPaused(true);
    const QPoint point = m_window.WindowDipToScreenPoint(event.Position);
    if (event.ClickCount <= 1) {
        LastPressTick = static_cast<qint64>(SteadyMs());
        LastPressPoint = point;
    }
    if (event.ClickCount >= 2) {
        event.Handled = true;
        if (m_annotations)
            m_annotations->RevertDoubleClickCandidateAnnotation(ToFloat(point));
        m_session.ConfirmCurrentSelection();
        return;
    }
    if (m_annotations && DispatchToolPress(event, point))
        return;
    DragStartPoint = point;
    DragMoved = false;
    if (HasCommittedSelection()) {
        if (TryBeginSelectionResize(point)) {
            event.Handled = true;
            return;
        }
        if (IsPointInsideManualSelection(point)) {
            DragMode = SelectionDragMode::Moving;
            DragStartRect = m_selection.Region();
            BeginSelectionTransform();
            Capture();
            event.Handled = true;
            return;
        }
        TryExpandSelectionByMaskClick(point);
        BeginSelectionTransform();
        Capture();
        event.Handled = true;
        return;
    }
    if (HoverCandidate && HoverCandidate->contains(point)) {
        PressedHoverRect = HoverCandidate;
        m_window.SetAutoHoverRegion(m_window.ScreenRectToWindowDip(*PressedHoverRect));
        HoverCandidate.reset();
    } else {
        HoverCandidate.reset();
        PressedHoverRect.reset();
        StopAutoHoverAnimation(true);
    }
    DragMode = SelectionDragMode::Creating;
    CreateLastPoint = point;
    m_guidelines->AimPoint = point;
    Capture();
    event.Handled = true;
}

void CaptureInteractionState::OnMoveTunnel(OverlayPointerEvent& event)
{
    if (GestureMode) {
        event.Handled = true;
        return;
    }
    if (m_pathModes)
        m_pathModes->OnMoveTunnel(event);
    const bool middleDown = event.Buttons.testFlag(Qt::MiddleButton);
    if (middleDown && !MiddleButtonHeld) {
        event.Handled = true;
        MiddleButtonHeld = true;
        if (event.Buttons.testFlag(Qt::LeftButton)) {
            m_session.CreateStickerFromCurrentSelection();
            return;
        }
    }
    MiddleButtonHeld = middleDown;
}

void CaptureInteractionState::OnMoveBubble(OverlayPointerEvent& event)
{
    if (GestureMode) {
        event.Handled = true;
        return;
    }
    if (event.Handled)
        return;
    const bool busy = DragMode != SelectionDragMode::Idle || AnnotationGestureRunning();
    if (!busy && event.OverOverlayUi) {
        StopAutoHoverAnimation(true);
        HoverCandidate.reset();
        SetPaused(true);
        m_window.SetOverlayCursor(std::nullopt);
        m_session.HideMagnifier();
        return;
    }
    if (!busy && !HasCommittedSelection() && IsPaused())
        SetPaused(false);
    const QPoint point = m_window.WindowDipToScreenPoint(event.Position);
    LastPointerScreenPoint = point;
    if (m_annotations && DispatchToolMove(event, point))
        return;

    if (HasCommittedSelection()) {
        const HandleDirection direction =
            DragMode == SelectionDragMode::Resizing
                ? ResizeDirection
                : m_selection.HitTestResizeDirection(point, HandleTolerance, HandleTolerance);
        m_window.SetOverlayCursor(ResizeCursorOf(direction));
    }

    if (ExpandArmed) {
        if (!event.Buttons.testFlag(Qt::LeftButton)) {
            ExpandArmed = false;
        } else if (std::abs(point.x() - ExpandAnchor.x()) >= ExpandDragThreshold ||
                   std::abs(point.y() - ExpandAnchor.y()) >= ExpandDragThreshold) {
            DragMode = SelectionDragMode::Resizing;
            ResizeDirection = ExpandDirection;
            DragStartPoint = ExpandAnchor;
            DragStartRect = ExpandStartRect;
            DragMoved = true;
            ExpandArmed = false;
            BeginSelectionTransform();
            Capture();
        }
    }

    switch (DragMode) {
    case SelectionDragMode::Idle:
        if (m_autoDetect)
            m_autoDetect->NotifyPointerMoved(point);
        break;
    case SelectionDragMode::Creating:
        if (!DragMoved && (std::abs(point.x() - DragStartPoint.x()) > ClickSlop ||
                           std::abs(point.y() - DragStartPoint.y()) > ClickSlop)) {
            DragMoved = true;
            HoverCandidate.reset();
            StopAutoHoverAnimation(true);
        }
        if (DragMoved) {
            if (SpaceHeld)
                DragStartPoint += point - CreateLastPoint;
            CreateLastPoint = point;
            m_selection.SetRegion(Span(DragStartPoint, point));
        }
        break;
    case SelectionDragMode::Moving:
        if (point != DragStartPoint)
            DragMoved = true;
        if (DragMoved)
            UpdateTransformVisual(DragStartRect.translated(point - DragStartPoint));
        break;
    case SelectionDragMode::Resizing:
        if (point != DragStartPoint)
            DragMoved = true;
        if (DragMoved)
            UpdateTransformVisual(CalculateResizedRect(DragStartRect, ResizeDirection, point.x() - DragStartPoint.x(),
                                                       point.y() - DragStartPoint.y()));
        break;
    }
    FollowPointer(event, point);
    event.Handled = true;
}

void CaptureInteractionState::FollowPointer(const OverlayPointerEvent& event, const QPoint& point)
{
    m_guidelines->AimPoint = point;
    m_guidelines->RequestGuidelinesUpdate();
    const bool toolActive = m_guidelines->AnnotationToolActive && m_guidelines->AnnotationToolActive();
    const bool aiming = DragMode == SelectionDragMode::Idle && !m_selection.HasSelection();
    if (!toolActive && m_frame &&
        (aiming || DragMode == SelectionDragMode::Creating || DragMode == SelectionDragMode::Resizing))
        m_session.UpdateMagnifier(event.Position);
    else
        m_session.HideMagnifier();
}

void CaptureInteractionState::OnReleaseTunnel(OverlayPointerEvent& event)
{
    if (GestureMode) {
        event.Handled = true;
        return;
    }
    if (m_pathModes)
        m_pathModes->OnReleaseTunnel(event);
}

void CaptureInteractionState::OnReleaseBubble(OverlayPointerEvent& event)
{
    try {
        m_session.HideMagnifier();
        DispatchRelease(event);
    } catch (const std::exception& exception) {
        event.Handled = true;
        AppLogger::Warn(QStringLiteral("CaptureSession.PointerReleased: 松开处理异常：") +
                        QString::fromUtf8(exception.what()));
    } catch (...) {
        event.Handled = true;
        AppLogger::Warn(QStringLiteral("CaptureSession.PointerReleased: 松开处理异常：未知异常"));
    }
}

void CaptureInteractionState::FinishCommit(const QRect& rect, const QString& line)
{
    SelectionCommitted = true;
    if (m_session.ConfirmAction && !m_session.ConfirmAction->isEmpty()) {
        m_session.ConfirmCurrentSelection();
        return;
    }
    ApplySelectionVisual(rect, true);
    AppLogger::Debug(line + RectLogText(rect));
    if (m_annotations)
        m_annotations->TryApplyLastAnnotationTool();
}

void CaptureInteractionState::DispatchRelease(OverlayPointerEvent& event)
{
    MiddleButtonHeld = event.Buttons.testFlag(Qt::MiddleButton);
    if (event.Handled)
        return;
    if (event.Button == Qt::RightButton) {
        event.Handled = true;
        m_session.CancelCapture();
        return;
    }
    if (event.Button == Qt::MiddleButton) {
        event.Handled = true;
        m_session.CreateStickerFromCurrentSelection();
        return;
    }
    if (DragMode == SelectionDragMode::Idle && !ExpandArmed && event.OverOverlayUi) {
        HoverCandidate.reset();
        PressedHoverRect.reset();
        StopAutoHoverAnimation(true);
        SetPaused(true);
        return;
    }
    if (event.Button != Qt::LeftButton)
        return;
    event.Handled = true;
    const QPoint point = m_window.WindowDipToScreenPoint(event.Position);
    if (m_annotations && m_annotations->ActiveTool != CaptureAnnotationTool::None &&
        DragMode != SelectionDragMode::Resizing) {
        const bool shift = event.Modifiers.testFlag(Qt::ShiftModifier);
        if (m_eraser->EraserActive)
            m_eraser->Release(ToFloat(point));
        else
            m_annotations->EndToolGesture(ToFloat(point), shift);
        ReleaseCapture();
        return;
    }
    const bool endTransform = DragMode == SelectionDragMode::Moving || DragMode == SelectionDragMode::Resizing ||
                              ExpandArmed || TransformActive;
    const SelectionDragMode mode = DragMode;
    // Reset before settling: a confirm may end the capture from here.
    ExpandArmed = false;
    DragMode = SelectionDragMode::Idle;
    ResizeDirection = HandleDirection::None;
    SpaceHeld = false;
    ReleaseCapture();
    if (mode == SelectionDragMode::Creating) {
        if (DragMoved && m_selection.HasSelection()) {
            PressedHoverRect.reset();
            FinishCommit(m_selection.Region(), QStringLiteral("CaptureSession.PointerReleased: 手动选区完成，Region="));
            return;
        }
        const std::optional<QRect> pressed = std::exchange(PressedHoverRect, std::nullopt);
        if (pressed && pressed->contains(point)) {
            m_selection.SetRegion(*pressed);
            StopAutoHoverAnimation(true);
            FinishCommit(*pressed, QStringLiteral("CaptureSession.PointerReleased: 点击高亮元素完成选区，Region="));
            return;
        }
        m_selection.Clear();
        HoverCandidate.reset();
        StopAutoHoverAnimation(true);
        SetPaused(false);
        return;
    }
    if ((mode == SelectionDragMode::Moving || mode == SelectionDragMode::Resizing) && DragMoved &&
        RectHasArea(TransformRect))
        m_selection.SetRegion(TransformRect);
    if (endTransform)
        EndSelectionTransform();
}

// ---- wheel ----

void CaptureInteractionState::OnWheelTunnel(OverlayWheelEvent& event)
{
    if (GestureMode) {
        event.Handled = true;
        return;
    }
    if (m_pathModes)
        m_pathModes->OnWheelTunnel(event);
}

void CaptureInteractionState::OnWheelBubble(OverlayWheelEvent& event)
{
    if (event.Handled || event.OverOverlayUi)
        return;
    // High-resolution wheels send parts of a notch: whole notches act.
    m_wheelRemainder += event.Delta;
    const int notches = m_wheelRemainder / WheelNotch;
    m_wheelRemainder -= notches * WheelNotch;
    if (!HasCommittedSelection()) {
        if (m_autoDetect && m_autoDetect->Mode() == Core::Capture::DetectMode::Element) {
            if (notches != 0)
                m_autoDetect->ChangeHighlightLevel(notches);
            event.Handled = true;
        }
        return;
    }
    if (DragMode != SelectionDragMode::Idle || LongScrollStarted)
        return;
    if (m_annotations) {
        if (notches != 0 && m_annotations->ApplyWheel(notches, event.Modifiers.testFlag(Qt::ControlModifier),
                                                      event.Modifiers.testFlag(Qt::ShiftModifier))) {
            event.Handled = true;
            return;
        }
        if (m_annotations->ActiveTool != CaptureAnnotationTool::None || AnnotationGestureRunning())
            return;
    }
    event.Handled = true;
    if (notches == 0)
        return;
    QRect rect = m_selection.Region();
    const int step = notches > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(notches); ++i)
        rect = InflateSelection(rect, step);
    if (rect != m_selection.Region()) {
        m_selection.SetRegion(rect);
        RequestSelectionVisualUpdate(rect, true);
    }
}

// ---- keys ----

bool CaptureInteractionState::RunShortcut(const QString& id, OverlayKeyEvent& event)
{
    if (id == u"capture.confirm") {
        m_session.ConfirmCurrentSelection();
    } else if (id == u"capture.cancel") {
        m_session.CancelCapture();
    } else if (id == u"capture.quicksave") {
        m_session.SaveCurrentSelection();
    } else if (id == u"capture.saveas") {
        (void)m_session.SaveAsCurrentSelectionAsync();
    } else if (id == u"capture.undo" || id == u"capture.redo") {
        CaptureSession::CaptureSnapshotHistory* history = m_session.SnapshotHistory();
        if (!history)
            return false;
        if (id == u"capture.undo")
            history->Undo();
        else
            history->Redo();
    } else if (id == u"capture.restore") {
        TryRestorePreviousSelection();
    } else if (id == u"capture.matting") {
        m_session.TriggerMattingForSelection(std::nullopt);
    } else if (id == u"capture.translate") {
        m_session.TriggerTranslateForSelection();
    } else if (id == u"capture.sticker" || id == u"capture.ocr" || id == u"capture.aivision" ||
               id == u"capture.record" || id == u"capture.watermark" || id == u"capture.longscroll") {
        // Keys of a toolbar button act exactly when its button could be clicked.
        if (!RunButtonShortcut(id))
            return false;
    } else if (!RunAnnotationShortcut(id)) {
        return false;
    }
    event.Handled = true;
    return true;
}

bool CaptureInteractionState::RunButtonShortcut(const QString& id)
{
    if (id == u"capture.watermark")
        return m_window.RequestWatermark();
    if (id == u"capture.longscroll")
        return m_window.RequestLongScroll();
    static const QList<std::pair<QString, OverlayButton>> buttons{
        {QStringLiteral("capture.sticker"), OverlayButton::Sticker},
        {QStringLiteral("capture.ocr"), OverlayButton::Ocr},
        {QStringLiteral("capture.aivision"), OverlayButton::AiVision},
        {QStringLiteral("capture.record"), OverlayButton::Record},
    };
    for (const auto& [buttonId, button] : buttons) {
        if (id == buttonId)
            return m_window.FireIfUsable(button);
    }
    return false;
}

bool CaptureInteractionState::RunAnnotationShortcut(const QString& id)
{
    if (!m_annotations)
        return false;
    static const QList<std::pair<QString, CaptureAnnotationTool>> tools{
        {QStringLiteral("capture.arrow"), CaptureAnnotationTool::Arrow},
        {QStringLiteral("capture.brush"), CaptureAnnotationTool::Brush},
        {QStringLiteral("capture.shape"), CaptureAnnotationTool::Rectangle},
        {QStringLiteral("capture.text"), CaptureAnnotationTool::Text},
        {QStringLiteral("capture.mosaic"), CaptureAnnotationTool::Mosaic},
        {QStringLiteral("capture.spotlight"), CaptureAnnotationTool::Spotlight},
        {QStringLiteral("capture.counter"), CaptureAnnotationTool::Counter},
        {QStringLiteral("capture.eraser"), CaptureAnnotationTool::Eraser},
    };
    for (const auto& [toolId, tool] : tools) {
        if (id == toolId) {
            m_annotations->SetAnnotationTool(tool);
            return true;
        }
    }
    if (id == u"capture.colorpicker") {
        CopyColorAtPointer();
        return true;
    }
    if (id == u"capture.delete") {
        if (m_annotations->DeleteSelectedShape())
            return true;
        TextAnnotationController* text = m_window.Text();
        if (!text || !text->SelectedLayer())
            return false;
        m_annotations->Undo().CommitSnapshot();
        return text->DeleteSelectedText();
    }
    return false;
}

bool CaptureInteractionState::TryHandleRecordingToggle(OverlayKeyEvent& event)
{
    // The overlay's keyboard grab keeps the global toggle key from firing
    // while it is shown, so the overlay hands the key on itself.
    const std::optional<Shortcut>& binding = m_session.RecordingToggleBinding;
    if (!binding || binding->Key == 0 || !ShortcutsStore::Matches(*binding, event.Key, event.Modifiers) ||
        !m_session.CanHandleRecordingShortcutInWindow(m_window.NativeHandle()))
        return false;
    // A held key toggles once.
    if (event.AutoRepeat || m_session.TryHandleRecordingShortcut())
        event.Handled = true;
    return event.Handled;
}

void CaptureInteractionState::OnKeyDown(OverlayKeyEvent& event)
{
    if (event.Handled)
        return;
    if (GestureMode) {
        event.Handled = true;
        if (event.QtKey == Qt::Key_Escape) {
            if (m_gesture)
                m_gesture->Cancel();
            EndGestureMode();
            m_session.CancelCapture();
        }
        return;
    }
    if (TryHandleRecordingToggle(event))
        return;
    // The path modes see every key first.
    if (m_pathModes) {
        m_pathModes->OnKeyDownTunnel(event);
        if (event.Handled)
            return;
    }
    if (m_annotations && !IsArrowKey(event.QtKey))
        m_annotations->EndNudgeRun();
    if (event.QtKey == Qt::Key_Control)
        CtrlHeld = true;
    if (event.QtKey == Qt::Key_Alt)
        m_guidelines->UpdateGuidelines();
    if (event.QtKey == Qt::Key_Shift) {
        if (!event.AutoRepeat)
            ShiftTapped = !AnnotationGestureRunning();
        if (m_annotations && m_annotations->BrushActive && m_annotations->ActiveTool == CaptureAnnotationTool::Brush)
            m_annotations->UpdateBrushShiftPreview(true);
    } else if (event.Modifiers & ShortcutsStore::Modifier::Shift) {
        ShiftTapped = false;
    }
    const bool textEditing = IsTextEditing();
    const bool plainKey = event.Modifiers == 0;
    if (plainKey && !textEditing) {
        const bool start =
            event.QtKey == Qt::Key_Return || event.QtKey == Qt::Key_Enter || event.QtKey == Qt::Key_Space;
        if ((start && m_window.TryStartRecordByKeyboard()) ||
            (event.QtKey == Qt::Key_Escape && m_window.TryCancelRecordByKeyboard())) {
            event.Handled = true;
            return;
        }
    }
    if (event.QtKey == Qt::Key_Space && !textEditing) {
        const CaptureAnnotationTool last =
            m_annotations ? m_annotations->ResolveLastAnnotationTool() : CaptureAnnotationTool::None;
        if (m_annotations && m_annotations->ActiveTool != CaptureAnnotationTool::Text && SpaceMayRestoreTool &&
            HasCommittedSelection() && DragMode == SelectionDragMode::Idle && last != CaptureAnnotationTool::None &&
            m_annotations->ActiveTool != last) {
            m_annotations->SetAnnotationTool(last);
            SpaceMayRestoreTool = false;
            event.Handled = true;
            return;
        }
        SpaceHeld = true;
    }
    if (textEditing && (event.QtKey == Qt::Key_Return || event.QtKey == Qt::Key_Enter) &&
        ((event.Modifiers & ShortcutsStore::Modifier::Control) || CtrlHeld)) {
        if (TextAnnotationController* text = m_window.Text()) {
            AppLogger::Debug(QStringLiteral("CaptureSession.TextCtrlEnter: 会话键盘兜底提交文本编辑"));
            text->EndActiveTextEditing(QStringLiteral("CaptureSessionKeyDown"));
        }
        event.Handled = true;
        return;
    }
    const int otherModifiers = event.Modifiers & ~ShortcutsStore::Modifier::Alt;
    if (textEditing && (otherModifiers & ~ShortcutsStore::Modifier::Shift) == 0 && event.QtKey != Qt::Key_Escape)
        return;
    bool matched = false;
    for (const Shortcut& shortcut : CaptureShortcuts) {
        if (shortcut.Key == 0 || !ShortcutsStore::Matches(shortcut, event.Key, event.Modifiers))
            continue;
        matched = true;
        if (RunShortcut(shortcut.Id, event))
            return;
        break;
    }
    const bool arrow = IsArrowKey(event.QtKey);
    const int dx = event.QtKey == Qt::Key_Left ? -1 : event.QtKey == Qt::Key_Right ? 1 : 0;
    const int dy = event.QtKey == Qt::Key_Up ? -1 : event.QtKey == Qt::Key_Down ? 1 : 0;
    if (arrow && !textEditing && m_annotations && m_annotations->StepSelectedShape(dx, dy)) {
        event.Handled = true;
        return;
    }
    if (arrow && !textEditing && HasCommittedSelection() && DragMode == SelectionDragMode::Idle && !LongScrollStarted) {
        const QRect moved = m_selection.Region().translated(dx, dy);
        m_selection.SetRegion(moved);
        RequestSelectionVisualUpdate(moved, true);
        event.Handled = true;
        return;
    }
    const bool plus = event.QtKey == Qt::Key_Plus || event.QtKey == Qt::Key_Equal;
    const bool minus = event.QtKey == Qt::Key_Minus;
    if ((plus || minus) && !textEditing && (otherModifiers & ~ShortcutsStore::Modifier::Shift) == 0 && m_annotations &&
        m_annotations->GetSelectedShape() &&
        m_annotations->GetSelectedShape()->Kind() == Core::Capture::Annotations::AnnotationShapeKind::Counter) {
        m_annotations->StepSelectedCounterNumber(plus ? 1 : -1);
        event.Handled = true;
        return;
    }
    if (matched || otherModifiers != 0 || textEditing)
        return;
    QPoint step;
    switch (event.QtKey) {
    case Qt::Key_W:
        step = {0, -1};
        break;
    case Qt::Key_A:
        step = {-1, 0};
        break;
    case Qt::Key_S:
        step = {0, 1};
        break;
    case Qt::Key_D:
        step = {1, 0};
        break;
    default:
        return;
    }
    QPoint cursor;
    if (Platform::NativeMethods::GetCursorPos(cursor))
        Platform::NativeMethods::SetCursorPos(cursor + step);
    event.Handled = true;
}

void CaptureInteractionState::OnKeyUp(OverlayKeyEvent& event)
{
    if (event.QtKey == Qt::Key_Control)
        CtrlHeld = false;
    if (event.QtKey == Qt::Key_Alt)
        m_guidelines->UpdateGuidelines();
    if (event.QtKey == Qt::Key_Shift && !event.AutoRepeat) {
        if (AnnotationGestureRunning())
            ShiftTapped = false;
        if (m_annotations && m_annotations->BrushActive && m_annotations->ActiveTool == CaptureAnnotationTool::Brush)
            m_annotations->UpdateBrushShiftPreview(false);
        if (ShiftTapped)
            m_session.ToggleMagnifierColorFormat();
        ShiftTapped = false;
    }
    if (event.QtKey == Qt::Key_Space && !event.AutoRepeat) {
        SpaceHeld = false;
        SpaceMayRestoreTool = true;
    }
}

// ---- annotation tools ----

bool CaptureInteractionState::DispatchToolPress(OverlayPointerEvent& event, const QPoint& point)
{
    CaptureAnnotationController& tools = *m_annotations;
    const bool ctrl = CtrlHeld || event.Modifiers.testFlag(Qt::ControlModifier);
    const bool shift = event.Modifiers.testFlag(Qt::ShiftModifier);
    const CaptureAnnotationTool tool = tools.ActiveTool;
    TextAnnotationController* text = m_window.Text();
    if (tool == CaptureAnnotationTool::Text && text && IsPointInsideManualSelection(point)) {
        event.Handled = true;
        if (!text->TryHandleTextToolInteraction(event.Position, event.ClickCount)) {
            // One undo step for the new layer and what is typed into it.
            tools.Undo().CommitSnapshot();
            text->AddTextAt(event.Position);
            AppLogger::Debug(QStringLiteral("新建文本层 画布DIP=(") + QString::number(event.Position.x(), 'f', 1) +
                             QLatin1Char(',') + QString::number(event.Position.y(), 'f', 1) +
                             QStringLiteral(") 文本层数=") + QString::number(text->Layers().size()));
            if (SteadyMs() - static_cast<double>(LastPressTick) <= CaptureAnnotationController::DoubleClickMs)
                tools.DoubleClickCandidate = true;
        }
        if (text->IsDragging() || text->IsRotating())
            Capture();
        return true;
    }
    if (HasCommittedSelection() && tool != CaptureAnnotationTool::Eraser &&
        (ctrl || tools.SelectedShapeId || tool != CaptureAnnotationTool::None)) {
        AppLogger::Debug(QStringLiteral("CaptureSession.PointerPressed: 尝试编辑图元，point=(") +
                         QString::number(point.x()) + QStringLiteral(", ") + QString::number(point.y()) +
                         QStringLiteral(") ctrl=") + (ctrl ? QStringLiteral("True") : QStringLiteral("False")) +
                         QStringLiteral(" tool=") + CaptureAnnotationTools::Name(tool) + QStringLiteral(" shapes=") +
                         QString::number(tools.Document().Shapes().size()));
        if (tools.TryBeginShapeEdit(ToFloat(point), ctrl)) {
            Capture();
            event.Handled = true;
            return true;
        }
    }
    if (tool == CaptureAnnotationTool::None)
        return false;
    if (tool != CaptureAnnotationTool::Eraser && TryBeginSelectionResize(point)) {
        event.Handled = true;
        return true;
    }
    event.Handled = true;
    if (!IsPointInsideManualSelection(point))
        return true;
    FollowFootprint(point);
    if (!m_guidelines->FootprintVisible)
        m_window.SetOverlayCursor(std::nullopt);
    if (tool == CaptureAnnotationTool::Eraser) {
        TextLayerInfo* layer = ctrl && text ? text->FindTextAtPoint(event.Position) : nullptr;
        m_eraser->Press(ToFloat(point), ctrl, layer);
        if (m_eraser->EraserActive)
            Capture();
        return true;
    }
    tools.BeginToolGesture(ToFloat(point), shift);
    Capture();
    return true;
}

std::optional<double> CaptureInteractionState::FootprintDiameter() const
{
    if (!m_annotations)
        return std::nullopt;
    const CaptureAnnotationTool tool = m_annotations->ActiveTool;
    if (tool == CaptureAnnotationTool::Brush)
        return m_annotations->Options().SelectedStrokeThickness();
    if (tool == CaptureAnnotationTool::Eraser && m_annotations->Options().EraserMode == 1)
        return m_annotations->Options().EraserSize;
    return std::nullopt;
}

void CaptureInteractionState::FollowFootprint(const QPoint& point)
{
    CaptureGuidelines& guidelines = *m_guidelines;
    guidelines.FootprintVisible = IsPointInsideManualSelection(point) && FootprintDiameter().has_value();
    guidelines.FootprintPoint = QPointF(point);
    guidelines.UpdateBrushPointerFootprint();
    if (guidelines.FootprintVisible && DragMode != SelectionDragMode::Resizing)
        m_window.SetOverlayCursor(Qt::BlankCursor);
    else if (m_annotations->ActiveTool == CaptureAnnotationTool::Eraser)
        m_window.SetOverlayCursor(Qt::CrossCursor);
}

bool CaptureInteractionState::DispatchToolMove(OverlayPointerEvent& event, const QPoint& point)
{
    CaptureAnnotationController& tools = *m_annotations;
    const bool shift = event.Modifiers.testFlag(Qt::ShiftModifier);
    if (tools.ActiveTool != CaptureAnnotationTool::None)
        FollowFootprint(point);
    if (m_eraser->EraserActive) {
        if (tools.ActiveTool == CaptureAnnotationTool::Eraser && event.Buttons.testFlag(Qt::LeftButton) &&
            IsPointInsideManualSelection(point))
            m_eraser->Move(ToFloat(point));
        event.Handled = true;
        return true;
    }
    if (tools.ShapeGestureInFlight() || tools.ShapeEditInFlight()) {
        tools.MoveToolGesture(ToFloat(point), shift);
        event.Handled = true;
        return true;
    }
    if (tools.ActiveTool == CaptureAnnotationTool::None || DragMode == SelectionDragMode::Resizing)
        return false;
    if (tools.ActiveTool == CaptureAnnotationTool::Mosaic)
        m_autoMosaic->UpdateHover(ToFloat(point));
    if (HasCommittedSelection())
        m_window.SetOverlayCursor(
            ResizeCursorOf(m_selection.HitTestResizeDirection(point, HandleTolerance, HandleTolerance)));
    event.Handled = true;
    return true;
}

// ---- held gesture ----

void CaptureInteractionState::StartGestureCapture(std::shared_ptr<Platform::MouseActionGesture> gesture)
{
    m_gesture = std::move(gesture);
    if (!m_gesture)
        return;
    GestureMode = true;
    m_window.SetGlobalMouseDriven(true);
}

void CaptureInteractionState::EndGestureMode()
{
    GestureMode = false;
    if (WindowAlive)
        m_window.SetGlobalMouseDriven(false);
}

void CaptureInteractionState::ScheduleMouseGestureFrame()
{
    if (m_gestureFrameScheduled || !WindowAlive || !GestureMode || !m_window.IsOverlayVisible())
        return;
    m_gestureFrameScheduled = true;
    const QPointer<QObject> alive(m_uiContext.get());
    m_window.RequestAnimationFrame([this, alive] {
        if (!alive)
            return;
        m_gestureFrameScheduled = false;
        if (!WindowAlive || !GestureMode || !m_window.IsOverlayVisible())
            return;
        RefreshMouseGesture();
        ScheduleMouseGestureFrame();
    });
}

void CaptureInteractionState::RefreshMouseGesture()
{
    if (!WindowAlive || !GestureMode || !m_gesture || !m_window.IsOverlayVisible())
        return;
    const Platform::MouseActionGesture::State state = m_gesture->ReadTimed().Gesture;
    if (m_gestureApplied && state.Current == m_gestureLastPoint && !state.Released && !state.Cancelled)
        return;
    ApplyMouseGesture(state.Current, state.Released, state.Cancelled, state.Moved);
}

void CaptureInteractionState::ApplyMouseGesture(const QPoint& point, bool released, bool cancelled, bool moved)
{
    if (cancelled) {
        EndGestureMode();
        m_session.CancelCapture();
        return;
    }
    m_gestureApplied = true;
    m_gestureLastPoint = point;
    m_window.SetGlobalMousePointerPosition(point);
    if (!TransformActive) {
        StopAutoHoverAnimation(true);
        SetPaused(true);
        HoverCandidate.reset();
        PressedHoverRect.reset();
        DragMode = SelectionDragMode::Creating;
        BeginSelectionTransform();
    }
    DragMoved = moved;
    m_guidelines->AimPoint = point;
    QRect rect = Span(m_gesture->StartPoint(), point);
    if (m_frame)
        rect = rect.intersected(m_frame->VirtualRect());
    m_selection.SetRegion(rect);
    if (RectHasArea(rect))
        UpdateTransformVisual(rect);
    m_guidelines->UpdateGuidelines();
    if (!released)
        return;
    EndGestureMode();
    DragMode = SelectionDragMode::Idle;
    if (!moved || !m_selection.HasSelection()) {
        m_session.CancelCapture();
        return;
    }
    SelectionCommitted = true;
    if (m_session.ConfirmAction && !m_session.ConfirmAction->isEmpty()) {
        m_session.ConfirmCurrentSelection();
        return;
    }
    EndSelectionTransform();
    if (m_annotations)
        m_annotations->TryApplyLastAnnotationTool();
}

} // namespace Ostrane::Services
