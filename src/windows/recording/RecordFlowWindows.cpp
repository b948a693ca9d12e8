#include "windows/recording/RecordFlowWindows.h"

#include "platform/windows/WindowPresentationHelper.h"
#include "services/recording/RecordFlow.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordOverlayWindow.h"
#include "windows/recording/VideoStickerWindow.h"
#include "windows/sticker/StickerToastWindow.h"

#include <stdexcept>

namespace Ostrane::Windows {

RecordOverlayPort::RecordOverlayPort()
    : m_window(new RecordOverlayWindow())
{}

RecordOverlayPort::~RecordOverlayPort()
{
    if (m_window) {
        m_window->CloseOverlay();
        m_window->deleteLater();
    }
}

void RecordOverlayPort::Setup(const QRect& region, const QRect& virtualScreen, double scale)
{
    if (m_window)
        m_window->Setup(region, virtualScreen, scale);
}

void RecordOverlayPort::Wire(Services::RecordOverlayEvents events)
{
    RecordOverlayWindow* const window = m_window;
    if (!window)
        return;
    const auto hook = [window](auto signal, const std::function<void()>& handler) {
        if (handler)
            QObject::connect(window, signal, window, handler);
    };
    hook(&RecordOverlayWindow::CountdownFinished, events.CountdownFinished);
    hook(&RecordOverlayWindow::CountdownCancelRequested, events.CountdownCancelRequested);
    hook(&RecordOverlayWindow::PauseToggleRequested, events.PauseToggleRequested);
    hook(&RecordOverlayWindow::CompleteRequested, events.CompleteRequested);
    hook(&RecordOverlayWindow::RestartRequested, events.RestartRequested);
    hook(&RecordOverlayWindow::AnnotationModeChanged, events.AnnotationModeChanged);
    if (events.FxChanged)
        QObject::connect(window, &RecordOverlayWindow::FxChanged, window, events.FxChanged);
    if (events.AnnotationTypingChanged)
        QObject::connect(window, &RecordOverlayWindow::AnnotationTypingChanged, window, events.AnnotationTypingChanged);
}

void RecordOverlayPort::Show()
{
    if (m_window)
        m_window->show();
}

void RecordOverlayPort::StartCountdown(int seconds)
{
    if (m_window)
        m_window->StartCountdown(seconds);
}

void RecordOverlayPort::RequestCountdownCancel()
{
    if (m_window)
        m_window->RequestCountdownCancel();
}

void RecordOverlayPort::EnsureControlBarCreated()
{
    if (m_window)
        m_window->EnsureControlBarCreated();
}

void RecordOverlayPort::EnterRecording(bool showBadge, bool keycapOn, bool rippleOn)
{
    if (m_window)
        m_window->EnterRecording(showBadge, keycapOn, rippleOn);
}

void RecordOverlayPort::SetElapsed(std::chrono::milliseconds elapsed)
{
    if (m_window)
        m_window->SetElapsed(elapsed);
}

void RecordOverlayPort::SetPaused(bool paused)
{
    if (m_window)
        m_window->SetPaused(paused);
}

void RecordOverlayPort::NotifyDegrade(const QString& text)
{
    if (m_window)
        m_window->NotifyDegrade(text);
}

void RecordOverlayPort::PrepareForRestart()
{
    if (m_window)
        m_window->PrepareForRestart();
}

void RecordOverlayPort::ClearKeyEffects()
{
    if (m_window)
        m_window->ClearKeyEffects();
}

void RecordOverlayPort::ClearMouseEffects()
{
    if (m_window)
        m_window->ClearMouseEffects();
}

void RecordOverlayPort::ShowKeycap(const QString& text)
{
    if (m_window)
        m_window->ShowKeycap(text);
}

void RecordOverlayPort::TriggerMouseDown(const QPoint& screen, int button)
{
    if (m_window)
        m_window->TriggerMouseDown(screen, button);
}

void RecordOverlayPort::TriggerMouseUp(const QPoint& screen, int button)
{
    if (m_window)
        m_window->TriggerMouseUp(screen, button);
}

void RecordOverlayPort::TriggerMouseMove(const QPoint& screen)
{
    if (m_window)
        m_window->TriggerMouseMove(screen);
}

void RecordOverlayPort::TriggerMouseWheel(const QPoint& screen, bool up)
{
    if (m_window)
        m_window->TriggerMouseWheel(screen, up);
}

void RecordOverlayPort::LeaveAnnotationTool()
{
    if (m_window)
        m_window->ApplyAnnotationTool(std::nullopt);
}

void RecordOverlayPort::SetFinishing()
{
    if (m_window && m_window->ControlBar())
        m_window->ControlBar()->SetFinishing();
}

void RecordOverlayPort::CloseOverlay()
{
    if (m_window)
        m_window->CloseOverlay();
}

int RecordOverlayPort::ActiveMode() const
{
    return m_window ? m_window->ActiveMode() : 0;
}

QRect RecordOverlayPort::Selection() const
{
    return m_window ? m_window->Selection() : QRect();
}

bool RecordOverlayPort::IsClosed() const
{
    return !m_window || m_window->IsClosed();
}

namespace {

void ShowPreview(const Services::RecordPreviewRequest& request, std::shared_ptr<Services::IRecordOverlay> overlay,
                 std::function<void()> onClosed)
{
    auto* sticker = new VideoStickerWindow();
    sticker->setAttribute(Qt::WA_DeleteOnClose);
    sticker->UseWindowsEngine(request.WindowsEngine);
    sticker->SetupPreview(request.MasterPath, request.SessionDir, request.Rect, request.PresetId, request.DurationSec,
                          request.DpiScale, request.MasterSize);
    auto* port = dynamic_cast<RecordOverlayPort*>(overlay.get());
    const QPointer<RecordOverlayWindow> overlayWindow = port ? port->Window() : nullptr;
    sticker->SetPreviewMaskControl([overlayWindow](bool visible) {
        if (overlayWindow && !overlayWindow->IsClosed())
            overlayWindow->SetPreviewMaskVisible(visible);
    });
    sticker->SetRecordOverlay(std::move(overlay));
    QObject::connect(sticker, &VideoStickerWindow::Closed, sticker, std::move(onClosed));
    const QPointer<VideoStickerWindow> guard = sticker;
    Services::WindowPresentationHelper::ShowSmoothly(
        sticker,
        [guard, overlayWindow] {
            if (guard && overlayWindow && !overlayWindow->IsClosed())
                overlayWindow->EnterPreviewMask(guard, guard->VideoPlate(), guard->PlateRadius());
        },
        {}, true,
        [guard](Services::WindowPresentationHelper::Action reveal) {
            if (guard)
                guard->ArmRevealGate(std::move(reveal));
        },
        Services::WindowPresentationHelper::DefaultFallbackMs);
}

} // namespace

void FillRecordFlowWindows(Services::RecordFlowHost& host)
{
    host.CreateOverlay = [] { return std::make_shared<RecordOverlayPort>(); };
    host.ShowPreview = &ShowPreview;
    host.ShowToast = [](const QString& text) { StickerToastWindow::Show(text); };
}

} // namespace Ostrane::Windows
