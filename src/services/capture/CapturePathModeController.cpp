#include "services/capture/CapturePathModeController.h"

#include "core/capture/detection/AutoDetectController.h"
#include "core/capture/selection/CapturePathEditModel.h"
#include "core/capture/selection/SelectionState.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOverlay.h"
#include "services/capture/CaptureSession.h"

namespace Ostrane::Services {

using ShortcutsStore = Core::BuiltinShortcutsStore;
using Core::Capture::CapturePathEditModel;

CapturePathModeController::CapturePathModeController(CaptureSession& session, CaptureInteractionState& interaction,
                                                     CapturePathEditModel* editor)
    : m_session(session)
    , m_interaction(interaction)
    , m_editor(editor)
{
    if (!m_editor) {
        m_ownEditor = std::make_unique<CapturePathEditModel>();
        m_editor = m_ownEditor.get();
        // Path units are screen pixels, view units window DIPs.
        CaptureOverlay& window = m_interaction.Window();
        m_editor->SetConversions(
            [&window](const QPointF& view) { return QPointF(window.WindowDipToScreenPoint(view)); },
            [&window](const QPointF& path) {
                return window.ScreenRectToWindowDip(QRect(path.toPoint(), QSize(1, 1))).topLeft();
            });
    }
    m_changed = QObject::connect(m_editor, &CapturePathEditModel::Changed, [this] { OnEditorChanged(); });
    m_previewChanged =
        QObject::connect(m_editor, &CapturePathEditModel::PreviewChanged, [this] { RefreshPathPreview(); });
}

CapturePathModeController::~CapturePathModeController()
{
    QObject::disconnect(m_changed);
    QObject::disconnect(m_previewChanged);
}

void CapturePathModeController::RefreshPathPreview()
{
    CaptureOverlay& window = m_interaction.Window();
    if (!InPathMode()) {
        window.SetPathPreview(std::nullopt, std::nullopt);
        return;
    }
    const QSizeF size = window.DipSize();
    window.SetPathPreview(m_editor->Geometry(false, size), m_editor->Geometry(true, size));
}

CapturePathModeController::Mode CapturePathModeController::CurrentMode() const
{
    return m_editor->Mode();
}

void CapturePathModeController::ReleasePathPointer()
{
    if (PathPointerCaptured)
        m_interaction.Window().ReleasePointerCapture();
    PathPointerCaptured = false;
}

void CapturePathModeController::OnModeChanged(Mode mode)
{
    ReleasePathPointer();
    if (CaptureAnnotationController* tools = m_interaction.Annotations())
        tools->ForceAnnotationTool(CaptureAnnotationTool::None);
    m_interaction.Selection().Clear();
    m_interaction.SelectionCommitted = false;
    m_interaction.HoverCandidate.reset();
    m_interaction.PressedHoverRect.reset();
    m_interaction.DragMode = SelectionDragMode::Idle;
    m_interaction.ApplySelectionVisual(std::nullopt, false);
    m_editor->SetMode(mode);
    m_interaction.SetDetectionPaused(mode != Mode::Rectangle);
    m_interaction.Window().SetOverlayCursor(std::nullopt);
    // SetMode empties the path; a mode switch never keeps a cut-out.
    m_session.SetSelectionPath(std::nullopt);
    RefreshPathPreview();
}

void CapturePathModeController::OnPressTunnel(OverlayPointerEvent& event)
{
    if (m_interaction.GestureMode || event.OverOverlayUi)
        return;
    // The bar offers the modes until the first press on the canvas.
    m_interaction.Window().HideModeBar();
    if (event.Handled)
        return;
    if (!InPathMode() || event.Button != Qt::LeftButton)
        return;
    CaptureAnnotationController* tools = m_interaction.Annotations();
    if (m_editor->Path()) {
        if (tools && tools->ActiveTool != CaptureAnnotationTool::None)
            return;
        if (event.ClickCount >= 2) {
            event.Handled = true;
            m_session.ConfirmCurrentSelection();
            return;
        }
    }
    if (m_editor->Press(event.Position)) {
        PathPointerCaptured = true;
        m_interaction.Window().CapturePointer();
    }
    event.Handled = true;
}

void CapturePathModeController::OnMoveTunnel(OverlayPointerEvent& event)
{
    if (m_interaction.GestureMode || event.Handled || !InPathMode())
        return;
    CaptureAnnotationController* tools = m_interaction.Annotations();
    if (!PathPointerCaptured || (tools && tools->ActiveTool != CaptureAnnotationTool::None) || event.OverOverlayUi) {
        m_session.HideMagnifier();
        return;
    }
    m_interaction.LastPointerScreenPoint = m_interaction.Window().WindowDipToScreenPoint(event.Position);
    m_editor->Move(event.Position);
    // The magnifier helps to place nodes; a closed path needs it no more.
    if (m_editor->Path())
        m_session.HideMagnifier();
    else
        m_session.UpdateMagnifier(event.Position);
    m_interaction.Window().SetOverlayCursor(Qt::CrossCursor);
    event.Handled = true;
}

void CapturePathModeController::OnReleaseTunnel(OverlayPointerEvent& event)
{
    if (m_interaction.GestureMode || !InPathMode())
        return;
    if (event.Button == Qt::RightButton && m_editor->IsDrawing()) {
        m_editor->Undo();
        event.Handled = true;
        return;
    }
    if (event.Button == Qt::LeftButton && PathPointerCaptured) {
        m_editor->Move(event.Position);
        m_editor->Release(true);
        ReleasePathPointer();
        if (m_editor->Path())
            m_session.HideMagnifier();
        event.Handled = true;
    }
}

void CapturePathModeController::OnPointerCaptureLost()
{
    if (!PathPointerCaptured)
        return;
    PathPointerCaptured = false;
    m_editor->Release(false);
}

void CapturePathModeController::OnWheelTunnel(OverlayWheelEvent& event)
{
    CaptureAnnotationController* tools = m_interaction.Annotations();
    if (InPathMode() && !event.OverOverlayUi && (!tools || tools->ActiveTool == CaptureAnnotationTool::None))
        event.Handled = true;
}

bool CapturePathModeController::MatchesBinding(const OverlayKeyEvent& event, const char16_t* id) const
{
    for (const auto& shortcut : m_interaction.CaptureShortcuts)
        if (shortcut.Id == QStringView(id) && shortcut.Key != 0 &&
            ShortcutsStore::Matches(shortcut, event.Key, event.Modifiers))
            return true;
    return false;
}

void CapturePathModeController::OnKeyDownTunnel(OverlayKeyEvent& event)
{
    if (m_interaction.GestureMode || event.Handled || m_interaction.IsTextEditing())
        return;
    const bool shiftKey = event.QtKey == Qt::Key_Shift;
    if (!shiftKey && (event.Modifiers & ShortcutsStore::Modifier::Shift))
        m_interaction.ShiftTapped = false;
    if (!InPathMode())
        return;
    if (event.QtKey == Qt::Key_Escape || MatchesBinding(event, u"capture.cancel")) {
        ReleasePathPointer();
        m_editor->Release(false);
        m_session.HideMagnifier();
        CaptureSession::HideCaptureWindowForCompletion(&m_interaction.Window());
        m_session.CancelCapture();
        event.Handled = true;
        return;
    }
    if (shiftKey || MatchesBinding(event, u"capture.colorpicker"))
        return;
    if (event.QtKey == Qt::Key_R && event.Modifiers == 0) {
        // Back to the rectangle, as the bar's own button does.
        if (m_interaction.ModeBarSelect)
            m_interaction.ModeBarSelect(Mode::Rectangle);
        else
            OnModeChanged(Mode::Rectangle);
        return;
    }
    CaptureAnnotationController* tools = m_interaction.Annotations();
    if (tools && tools->ActiveTool != CaptureAnnotationTool::None)
        return;
    const bool ctrl = (event.Modifiers & ShortcutsStore::Modifier::Control) != 0;
    const bool open = m_editor->IsDrawing();
    if (event.QtKey == Qt::Key_Backspace || (event.QtKey == Qt::Key_Z && ctrl)) {
        if (m_editor->UndoDepth() > 0) {
            m_editor->Undo();
            event.Handled = true;
            return;
        }
    } else if ((event.QtKey == Qt::Key_Return || event.QtKey == Qt::Key_Enter) && open) {
        if (m_editor->ClosePath())
            m_session.HideMagnifier();
        event.Handled = true;
        return;
    } else if (m_editor->Path()) {
        const double step = (event.Modifiers & ShortcutsStore::Modifier::Shift) ? 10 : 1;
        double dx = 0;
        double dy = 0;
        switch (event.QtKey) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        default:
            return;
        }
        m_editor->Translate(dx, dy);
        event.Handled = true;
        return;
    }
    // Typing while a path is drawn must not trigger anything else.
    if (open)
        event.Handled = true;
}

void CapturePathModeController::OnEditorChanged()
{
    const std::optional<Core::Capture::CaptureSelectionPath> path = m_editor->Path();
    m_session.SetSelectionPath(path);
    RefreshPathPreview();
    if (!InPathMode())
        return;
    m_interaction.StopAutoHoverAnimation(true);
    m_interaction.HoverCandidate.reset();
    m_interaction.PressedHoverRect.reset();
    m_interaction.SetDetectionPaused(true);
    m_interaction.SelectionCommitted = path.has_value();
    if (path) {
        m_interaction.Selection().SetRegion(path->Bounds());
        m_interaction.ApplySelectionVisual(path->Bounds(), true);
    } else {
        m_interaction.Selection().Clear();
        m_interaction.ApplySelectionVisual(std::nullopt, false);
    }
}

void CapturePathModeController::OnWindowClosed()
{
    ReleasePathPointer();
}

} // namespace Ostrane::Services
