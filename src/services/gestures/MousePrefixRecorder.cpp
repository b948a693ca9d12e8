#include "services/gestures/MousePrefixRecorder.h"

#include "base/logging/AppLogger.h"
#include "platform/messaging/WindowMessage.h"

#include <QList>

#include <thread>

namespace Ostrane::Services {

using Platform::KeyboardHookEvent;

namespace {

std::mutex& LingeringLock()
{
    static std::mutex lock;
    return lock;
}

QList<std::shared_ptr<MousePrefixRecorder>>& Lingering()
{
    static QList<std::shared_ptr<MousePrefixRecorder>> recorders;
    return recorders;
}

} // namespace

std::shared_ptr<MousePrefixRecorder> MousePrefixRecorder::Start(Platform::NativeHandle target, Callback callback,
                                                                std::unique_ptr<Backend> backend)
{
    std::shared_ptr<MousePrefixRecorder> recorder(
        new MousePrefixRecorder(target, std::move(callback), backend ? std::move(backend) : Backend::CreateDefault()));
    try {
        recorder->m_backend->RunOnInputThread([recorder] { recorder->Install(); }, InvokeTimeoutMs);
    } catch (...) {
        try {
            recorder->m_backend->RunOnInputThread(
                [&recorder] {
                    recorder->m_backend->SetSink(nullptr);
                    recorder->m_backend->RemoveKeyboardHook(0);
                },
                InvokeTimeoutMs);
        } catch (...) {
            // The window goes with the backend below.
        }
        recorder->m_finished = true;
        recorder->m_backend.reset();
        throw;
    }
    return recorder;
}

MousePrefixRecorder::MousePrefixRecorder(Platform::NativeHandle target, Callback callback,
                                         std::unique_ptr<Backend> backend)
    : m_target(target)
    , m_callback(std::move(callback))
    , m_backend(std::move(backend))
{}

MousePrefixRecorder::~MousePrefixRecorder() = default;

int MousePrefixRecorder::LingeringCount()
{
    const std::lock_guard guard(LingeringLock());
    return int(Lingering().size());
}

void MousePrefixRecorder::Install()
{
    for (quint32 key = 8; key <= 254; ++key) {
        if (m_backend->IsKeyDown(key))
            m_heldAtStart.insert(key);
    }
    m_backend->SetSink(this);
    // Without its hook the recorder stays silent until disposed.
    m_hooked = m_backend->InstallKeyboardHook(0) && m_backend->GrabWholeKeyboard(true);
    if (!m_hooked)
        m_backend->RemoveKeyboardHook(0);
    m_backend->SetTimer(TimerId, TimerIntervalMs);
}

qintptr MousePrefixRecorder::OnKeyboardEvent(int, const KeyboardHookEvent& event)
{
    if (m_finished || event.IsInjected())
        return Backend::Pass;
    const quint32 key = event.Key;
    const bool release = event.IsRelease();
    if (m_heldAtStart.contains(key)) {
        if (release)
            m_heldAtStart.remove(key);
        return Backend::Pass;
    }
    if (m_active && m_backend->ForegroundWindow() != m_target) {
        Cancel();
        if (m_finished)
            return Backend::Pass;
    }
    if (m_held.contains(key)) {
        if (release) {
            m_held.remove(key);
            if (m_held.isEmpty())
                Finish(m_active ? m_recorded : Core::ActionMouseKey{});
        }
        return Backend::Swallow;
    }
    const Core::ActionMouseKey pressed{key, event.Scan, event.IsExtended()};
    if (m_active && event.IsPress() && pressed.IsValid()) {
        if (m_recorded.IsEmpty())
            m_recorded = pressed;
        m_held.insert(key);
        return Backend::Swallow;
    }
    return Backend::Pass;
}

void MousePrefixRecorder::OnMessage(quint32 msg, quintptr wParam)
{
    if (m_finished || msg != Platform::WindowMessage::WmTimer || wParam != TimerId)
        return;
    if (m_active && m_backend->ForegroundWindow() != m_target)
        Cancel();
    else if (!m_active && !m_held.isEmpty() && m_backend->Now() - m_cancelTime > HeldAfterCancelMs)
        Finish({});
}

void MousePrefixRecorder::Cancel()
{
    if (!m_active)
        return;
    m_active = false;
    m_cancelTime = m_backend->Now();
    if (!m_held.isEmpty()) {
        const std::lock_guard guard(LingeringLock());
        Lingering().append(shared_from_this());
        return;
    }
    Finish({});
}

void MousePrefixRecorder::Finish(const Core::ActionMouseKey& key)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_hooked) {
        m_backend->GrabWholeKeyboard(false);
        m_backend->RemoveKeyboardHook(0);
    }
    m_backend->KillTimer(TimerId);
    std::shared_ptr<MousePrefixRecorder> self;
    {
        const std::lock_guard guard(LingeringLock());
        const qsizetype index = Lingering().indexOf(shared_from_this());
        if (index >= 0)
            self = Lingering().takeAt(index);
    }
    try {
        if (m_callback)
            m_callback(key);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("引导键录制回调失败：") + QString::fromUtf8(error.what()));
    }
    m_backend->SetSink(nullptr);
    if (self) {
        // The last owner may not end the input thread from inside it.
        std::thread([keep = std::move(self)]() mutable { keep.reset(); }).detach();
    }
}

void MousePrefixRecorder::Dispose()
{
    if (!m_backend)
        return;
    try {
        m_backend->RunOnInputThread(
            [this] {
                if (!m_finished)
                    Cancel();
            },
            InvokeTimeoutMs);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("引导键录制结束失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Services
