#include "services/capture/CaptureSession.h"

#include "base/logging/AppLogger.h"
#include "platform/input/HotKeyManager.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/capture/CaptureSessionHost.h"
#include "services/recording/RecordFlow.h"

namespace Ostrane::Services {

using Core::AppLogger;
using ShortcutsStore = Core::BuiltinShortcutsStore;

namespace {

const QString RecordTool = QStringLiteral("Record");

bool HasKey(const std::optional<ShortcutsStore::BuiltinShortcut>& binding)
{
    return binding && binding->Key != 0;
}

} // namespace

bool CaptureSession::CanHandleCaptureRecordingShortcut() const
{
    return (RecordToolActive() || RecordingRunning) && !HasKey(RecordingToggleBinding);
}

void CaptureSession::UpdateRecordingShortcutRegistration()
{
    bool release = (RecordToolActive() || RecordingRunning) ? GlobalHotkeysSuspended : true;
    if (!release)
        release = !HasKey(RecordingToggleBinding);
    if (release) {
        if (m_recordingShortcutRegistration) {
            m_recordingShortcutRegistration->Dispose();
            m_recordingShortcutRegistration.reset();
        }
        return;
    }
    if (m_recordingShortcutRegistration || !RecordingShortcutRegistrar)
        return;
    const std::weak_ptr<int> alive = m_alive;
    auto callback = [this, alive] {
        // On the hotkey's pump thread: only post.
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Input, [this, alive] {
            if (alive.lock())
                OnRecordingHotkey();
        });
    };
    m_recordingShortcutRegistration =
        RecordingShortcutRegistrar(std::move(callback), RecordingToggleBinding->Modifiers, RecordingToggleBinding->Key);
}

void CaptureSession::OnRecordingHotkey()
{
    if (m_host.HotkeysSuspended() || GlobalHotkeysSuspended || !(RecordToolActive() || RecordingRunning))
        return;
    // Without the passive grab the chord comes from raw events, which also
    // fire while the overlay holds the keyboard and takes the key itself.
    if (m_recordingShortcutRegistration && m_recordingShortcutRegistration->IsRegisteredByRawEvents() && m_window &&
        m_window->IsOverlayVisible())
        return;
    TryHandleRecordingShortcut();
}

CaptureSession::ShortcutRegistration CaptureSession::RegisterRecordingShortcut(std::function<void()> callback,
                                                                               int modifiers, int key)
{
    try {
        auto manager = std::make_unique<Core::HotKeyManager>(std::move(callback), RecordingShortcutId);
        if (manager->Register(ShortcutsStore::WinModifiersOf(modifiers), ShortcutsStore::VirtualKeyOf(key)))
            return manager;
        AppLogger::Warn(QStringLiteral("CaptureSession: 快速启停录屏快捷键注册失败，错误码=") +
                        QString::number(manager->LastError()));
        manager->Dispose();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureSession: 快速启停录屏快捷键注册失败"), exception);
    }
    return {};
}

bool CaptureSession::CanHandleRecordingShortcutInWindow(quintptr handle) const
{
    if (RecordingRunning)
        return true;
    return RecordToolActive() && handle != 0 && handle == m_captureWindowHandle.load();
}

bool CaptureSession::TryHandleRecordingShortcut()
{
    if (RecordingStartPending)
        return true;
    if (RecordingRunning) {
        if (RecordFlow::IsRunning())
            RecordFlow::RequestComplete();
        return true;
    }
    if (!m_window || !m_window->IsOverlayVisible() || m_window->ActiveTool() != RecordTool || !StartRecordingFromWindow)
        return false;
    // By value: starting may end the capture and clear the field.
    const std::function<void()> start = StartRecordingFromWindow;
    start();
    return true;
}

void CaptureSession::SyncRecordShortcut()
{
    m_captureWindowHandle.exchange(m_window ? m_window->NativeHandle() : 0);
    m_recordToolActive = m_window && m_window->ActiveTool() == RecordTool;
    UpdateRecordingShortcutRegistration();
}

void CaptureSession::DetachRecordingShortcut()
{
    if (m_recordingShortcutRegistration) {
        try {
            m_recordingShortcutRegistration->Dispose();
        } catch (...) {
        }
        m_recordingShortcutRegistration.reset();
    }
    StartRecordingFromWindow = nullptr;
    m_recordToolActive = false;
    RecordingRunning = false;
    RecordingStartPending = false;
    m_captureWindowHandle.exchange(0);
}

} // namespace Ostrane::Services
