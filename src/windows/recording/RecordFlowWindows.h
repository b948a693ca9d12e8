#pragma once

#include "services/recording/IRecordOverlay.h"
#include "windows/recording/RecordOverlayWindow.h"

#include <QPointer>

namespace Ostrane::Services {
struct RecordFlowHost;
}

namespace Ostrane::Windows {

// The recording overlay window as the recording flow drives it. Owns the
// window; UI thread only.
class RecordOverlayPort final : public Services::IRecordOverlay
{
public:
    RecordOverlayPort();
    ~RecordOverlayPort() override;
    RecordOverlayPort(const RecordOverlayPort&) = delete;
    RecordOverlayPort& operator=(const RecordOverlayPort&) = delete;

    RecordOverlayWindow* Window() const { return m_window; }

    void Setup(const QRect& region, const QRect& virtualScreen, double scale) override;
    void Wire(Services::RecordOverlayEvents events) override;
    void Show() override;
    void StartCountdown(int seconds) override;
    void RequestCountdownCancel() override;
    void EnsureControlBarCreated() override;
    void EnterRecording(bool showBadge, bool keycapOn, bool rippleOn) override;
    void SetElapsed(std::chrono::milliseconds elapsed) override;
    void SetPaused(bool paused) override;
    void NotifyDegrade(const QString& text) override;
    void PrepareForRestart() override;
    void ClearKeyEffects() override;
    void ClearMouseEffects() override;
    void ShowKeycap(const QString& text) override;
    void TriggerMouseDown(const QPoint& screen, int button) override;
    void TriggerMouseUp(const QPoint& screen, int button) override;
    void TriggerMouseMove(const QPoint& screen) override;
    void TriggerMouseWheel(const QPoint& screen, bool up) override;
    void LeaveAnnotationTool() override;
    void SetFinishing() override;
    void CloseOverlay() override;
    int ActiveMode() const override;
    QRect Selection() const override;
    bool IsClosed() const override;

private:
    QPointer<RecordOverlayWindow> m_window;
};

// Fills in the flow's overlay, preview sticker and toasts.
void FillRecordFlowWindows(Services::RecordFlowHost& host);

} // namespace Ostrane::Windows
