#pragma once

#include "core/capture/selection/CaptureSelectionMode.h"

#include <QMetaObject>

#include <memory>

namespace Ostrane::Core::Capture {
class CapturePathEditModel;
}

namespace Ostrane::Services {

class CaptureInteractionState;
class CaptureSession;
struct OverlayKeyEvent;
struct OverlayPointerEvent;
struct OverlayWheelEvent;

// The free-form selection modes of the capture overlay: Pen places nodes
// with pullable handles, Freehand draws one stroke. While a path is drawn
// stray keys do nothing (only the colour, cancel and Shift keys pass); a
// closed path is the committed selection, its bounds the rectangle, and
// completions cut the image along it. Tunnel-stage handlers, UI thread.
class CapturePathModeController
{
public:
    using Mode = Core::Capture::CaptureSelectionMode;

    // editor: the overlay's path editor, or null to keep one of its own.
    CapturePathModeController(CaptureSession& session, CaptureInteractionState& interaction,
                              Core::Capture::CapturePathEditModel* editor);
    ~CapturePathModeController();

    CapturePathModeController(const CapturePathModeController&) = delete;
    CapturePathModeController& operator=(const CapturePathModeController&) = delete;

    // The selection-mode bar switched modes.
    void OnModeChanged(Mode mode);
    Mode CurrentMode() const;
    bool InPathMode() const { return CurrentMode() != Mode::Rectangle; }

    void OnPressTunnel(OverlayPointerEvent& event);
    void OnMoveTunnel(OverlayPointerEvent& event);
    void OnReleaseTunnel(OverlayPointerEvent& event);
    void OnPointerCaptureLost();
    void OnWheelTunnel(OverlayWheelEvent& event);
    void OnKeyDownTunnel(OverlayKeyEvent& event);
    void OnWindowClosed();

    Core::Capture::CapturePathEditModel& Editor() { return *m_editor; }
    bool PathPointerCaptured = false;

private:
    void ReleasePathPointer();
    void OnEditorChanged();
    void RefreshPathPreview();
    bool MatchesBinding(const OverlayKeyEvent& event, const char16_t* id) const;

    CaptureSession& m_session;
    CaptureInteractionState& m_interaction;
    std::unique_ptr<Core::Capture::CapturePathEditModel> m_ownEditor;
    Core::Capture::CapturePathEditModel* m_editor;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_previewChanged;
};

} // namespace Ostrane::Services
